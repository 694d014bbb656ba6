#include "BatchConversion.h"

#include "Quoting.h"
#include "SafeFileWriter.h"
#include "WorkerPool.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace kelvo::cli {

namespace {

// Files prepared before the first of them is put in place: enough for their flushes to
// overlap and a folder to be flushed once for many, few enough for their open files.
constexpr std::size_t groupSize = 128;
// The threads mostly wait for the disk's flushes, not for a processor: more of them than
// processors keep more flushes under way at once, which the disk and the file system's
// journal serve together.
constexpr unsigned threadsPerProcessor = 4;

// Threads besides the caller's, none for a single input: starting them takes longer than a
// small file's conversion.
unsigned PoolThreads(std::size_t jobs)
{
    if (jobs == 1)
        return 0;
    const unsigned most
        = std::clamp(threadsPerProcessor * std::thread::hardware_concurrency(), threadsPerProcessor, 64u);
    return unsigned(std::min<std::size_t>(most, std::min(jobs, groupSize)) - 1);
}

struct TCommitted {
    std::size_t job;
    platform::TFilePath folder;
};

class TBatchRun {
public:
    TBatchRun(
        const std::vector<TBatchJob>& jobs, TConvertSettings& settings, TProgress& progress, const TWarn& complain)
        : jobs_(jobs), settings_(settings), progress_(progress), complain_(complain), pool_(PoolThreads(jobs.size()))
    {
    }

    int Run()
    {
        for (std::size_t first = 0; first < jobs_.size(); first += groupSize)
            RunGroup(first, std::min(groupSize, jobs_.size() - first));
        return status_;
    }

private:
    void RunGroup(std::size_t first, std::size_t count)
    {
        std::vector<std::optional<TPreparedSave>> saves(count);
        pool_.ForEach(count, [&](std::size_t i) {
            const TBatchJob& job = jobs_[first + i];
            if (job.failure.empty())
                saves[i] = PrepareSave(job.input, job.output, settings_);
        });
        std::vector<TCommitted> committed;
        for (std::size_t i = 0; i < count; ++i) {
            Finish(first + i, saves[i], committed);
            saves[i].reset(); // its files closed
            progress_.FileDone();
        }
        FlushFolders(committed);
    }

    void Finish(std::size_t index, std::optional<TPreparedSave>& save, std::vector<TCommitted>& committed)
    {
        const TBatchJob& job = jobs_[index];
        try {
            if (!job.failure.empty())
                throw TJobError(job.failure);
            if (!save)
                return ConvertOne(job.input, job.output, settings_);
            if (save->encoding)
                settings_.prefixes.Report(*save->encoding, settings_.warn);
            for (const std::string& warning : save->warnings)
                settings_.warn(warning);
            progress_.Read(save->bytes);
            if (!save->failure.empty())
                throw TJobError(save->failure);
            save->file->Commit(platform::TFolderFlush::Later);
            committed.push_back({index, save->file->Folder()});
        } catch (const TJobError& error) {
            Fail(error.what());
        }
    }

    // Each folder once; a failure is told for every file put in it.
    void FlushFolders(const std::vector<TCommitted>& committed)
    {
        std::vector<platform::TFilePath> flushed;
        for (const TCommitted& file : committed) {
            if (std::find(flushed.begin(), flushed.end(), file.folder) != flushed.end())
                continue;
            flushed.push_back(file.folder);
            try {
                platform::FlushFolder(file.folder);
            } catch (const platform::TFolderFlushError& error) {
                for (const TCommitted& in : committed)
                    if (in.folder == file.folder)
                        Fail(ShownName(jobs_[in.job].output)
                            + ": warning: saved, but the folder's entry for it may not be "
                              "on the disk yet: "
                            + error.Reason());
            }
        }
    }

    void Fail(const std::string& message)
    {
        complain_(message);
        status_ = 1;
    }

    const std::vector<TBatchJob>& jobs_;
    TConvertSettings& settings_;
    TProgress& progress_;
    const TWarn complain_;
    TWorkerPool pool_;
    int status_ = 0;
};

} // namespace

int ConvertBatch(
    const std::vector<TBatchJob>& jobs, TConvertSettings& settings, TProgress& progress, const TWarn& complain)
{
    return TBatchRun(jobs, settings, progress, complain).Run();
}

} // namespace kelvo::cli
