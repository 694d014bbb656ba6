#include "BatchConversion.h"

#include "CommandLine.h"
#include "FileStatus.h"
#include "Quoting.h"
#include "SafeFileWriter.h"
#include "WorkerPool.h"

#include <algorithm>
#include <new>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>

namespace kelvo::cli {

namespace {

// Files prepared before the first of them is put in place: enough for the disk to serve many
// flushes together and a folder to be flushed once for many; fewer where the process may keep
// fewer files open.
constexpr std::size_t GroupSize = 512;
// The threads mostly wait for the disk's flushes, not for a processor: more of them than
// processors keep more flushes under way at once, which the disk and the file system's
// journal serve together.
constexpr unsigned ThreadsPerProcessor = 8;
// Converting takes a processor and memory (a file and its output), so fewer threads convert.
constexpr unsigned ConvertingPerProcessor = 2;

// Threads besides the caller's, none for a single input: starting them takes longer than a
// small file's conversion.
unsigned PoolThreads(std::size_t jobs)
{
    if (jobs == 1)
        return 0;
    const unsigned most
        = std::clamp(ThreadsPerProcessor * std::thread::hardware_concurrency(), ThreadsPerProcessor, 128u);
    return unsigned(std::min<std::size_t>(most, std::min(jobs, GroupSize)) - 1);
}

// As many files a group as the process may keep open, two groups at once (one is prepared
// while the one before it is put in place) beside the standard streams, an input open on each
// thread and a file converted alone.
std::size_t GroupSizeBeside(unsigned threads)
{
    const std::size_t others = threads + 16;
    const std::size_t groupFiles = GroupSize * platform::WriterOpenFiles;
    const std::size_t allowed = platform::OpenFilesAllowed(2 * groupFiles + others);
    return std::clamp<std::size_t>(
        (allowed - std::min(allowed, others)) / (2 * platform::WriterOpenFiles), 1, GroupSize);
}

// Whether each job is the first to name its output: a later one is converted only once the
// earlier one is in place, as it would be alone (it finds that output there).
std::vector<bool> FirstNamers(const std::vector<TBatchJob>& jobs)
{
    std::vector<bool> first(jobs.size());
    std::unordered_set<std::string> named;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        first[i] = named.insert(jobs[i].output).second;
    return first;
}

// Whether each job begins a stage: its input may be what an earlier job of the stage so far
// writes, so it is read only once every job before it is in place, as it would be converted
// alone. Files are told apart by what they are, not by how they are named (links, other
// spellings of a path); an input not there yet, or that cannot be looked at, may be an earlier
// output that is not there yet either.
std::vector<bool> StageStarts(const std::vector<TBatchJob>& jobs)
{
    std::vector<bool> starts(jobs.size());
    std::set<platform::TFileIdentity> written; // the stage's outputs that are there already
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const TBatchJob& job = jobs[i];
        if (job.input != StandardStream) {
            const std::optional<platform::TFileIdentity> input = platform::IdentityOf(platform::TFilePath(job.input));
            starts[i] = !input || written.contains(*input);
        }
        if (starts[i])
            written.clear();
        if (!job.failure.empty() || job.output == StandardStream)
            continue;
        if (const std::optional<platform::TFileIdentity> output = platform::IdentityOf(platform::TFilePath(job.output)))
            written.insert(*output);
    }
    return starts;
}

struct TCommitted {
    std::size_t job;
    platform::TFilePath folder;
};

struct TGroup {
    std::size_t first = 0;
    std::vector<std::optional<TPreparedSave>> saves; // one for each job of the group
};

class TBatchRun {
public:
    TBatchRun(
        const std::vector<TBatchJob>& jobs, TConvertSettings& settings, TProgress& progress, const TWarn& complain)
        : FJobs(jobs), FSettings(settings), FProgress(progress), FComplain(complain), FFirstNamers(FirstNamers(jobs)),
          FStageStarts(StageStarts(jobs)), FPool(PoolThreads(jobs.size())),
          FGroupSize(GroupSizeBeside(FPool.Threads() + 1))
    {
    }

    // Each group is prepared on the threads while the one before it is put in place, but for
    // a group that begins a stage.
    int Run()
    {
        TGroup current;
        TGroup next;
        StartPreparing(0, current);
        FinishPreparing(current);
        while (!current.saves.empty()) {
            const std::size_t after = current.first + current.saves.size();
            const bool reads = after < FJobs.size() && FStageStarts[after];
            if (reads)
                PutInPlace(current);
            StartPreparing(after, next);
            if (!reads)
                PutInPlace(current);
            FinishPreparing(next);
            std::swap(current, next);
        }
        return FStatus;
    }

private:
    // Converts and writes the group's files, many at once.
    void StartPreparing(std::size_t first, TGroup& group)
    {
        group.first = first;
        group.saves.clear();
        group.saves.resize(GroupEnd(first) - first);
        FPool.Start(
            group.saves.size(),
            [this, &group](std::size_t i) {
                const std::size_t index = group.first + i;
                const TBatchJob& job = FJobs[index];
                if (job.failure.empty() && FFirstNamers[index])
                    group.saves[i] = PrepareSave(job.input, job.output, FSettings);
            },
            ConvertingPerProcessor * std::thread::hardware_concurrency());
    }

    // Within one stage.
    std::size_t GroupEnd(std::size_t first) const
    {
        if (first >= FJobs.size())
            return first;
        const std::size_t most = std::min(FJobs.size(), first + FGroupSize);
        std::size_t end = first + 1;
        while (end < most && !FStageStarts[end])
            ++end;
        return end;
    }

    // Then flushes them all to the disk together, which serves them with a few flushes.
    void FinishPreparing(TGroup& group)
    {
        FPool.Wait();
        FPool.ForEach(group.saves.size(), [this, &group](std::size_t i) {
            std::optional<TPreparedSave>& save = group.saves[i];
            if (!save || !save->file)
                return;
            try {
                save->file->Flush();
            } catch (const TJobError& error) {
                save->failure = error.what();
            } catch (const std::bad_alloc&) {
                save->failure = ShownName(FJobs[group.first + i].input) + ": not enough memory";
            }
            if (!save->failure.empty())
                save->file.reset(); // what it wrote is removed
        });
    }

    // In input order, then each folder flushed once.
    void PutInPlace(TGroup& group)
    {
        std::vector<TCommitted> committed;
        for (std::size_t i = 0; i < group.saves.size(); ++i) {
            Finish(group.first + i, group.saves[i], committed);
            group.saves[i].reset(); // its files closed
            FProgress.FileDone();
        }
        FlushFolders(committed);
    }

    void Finish(std::size_t index, std::optional<TPreparedSave>& save, std::vector<TCommitted>& committed)
    {
        const TBatchJob& job = FJobs[index];
        try {
            if (!job.failure.empty())
                throw TJobError(job.failure);
            if (!save)
                return ConvertOne(job.input, job.output, FSettings);
            if (save->encoding)
                FSettings.prefixes.Report(*save->encoding, FSettings.warn);
            for (const std::string& warning : save->warnings)
                FSettings.warn(warning);
            FProgress.Read(save->bytes);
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
                        Fail(ShownName(FJobs[in.job].output)
                            + ": warning: saved, but the folder's entry for it may not be "
                              "on the disk yet: "
                            + error.Reason());
            }
        }
    }

    void Fail(const std::string& message)
    {
        FComplain(message);
        FStatus = 1;
    }

    const std::vector<TBatchJob>& FJobs;
    TConvertSettings& FSettings;
    TProgress& FProgress;
    const TWarn FComplain;
    const std::vector<bool> FFirstNamers;
    const std::vector<bool> FStageStarts;
    TWorkerPool FPool;
    const std::size_t FGroupSize;
    int FStatus = 0;
};

} // namespace

int ConvertBatch(
    const std::vector<TBatchJob>& jobs, TConvertSettings& settings, TProgress& progress, const TWarn& complain)
{
    return TBatchRun(jobs, settings, progress, complain).Run();
}

} // namespace kelvo::cli
