// kelvo-convert: the conversion of the window program, for batch work and scripts.

#include "BatchConversion.h"
#include "BlockConversion.h"
#include "CommandLine.h"
#include "ConvertJob.h"
#include "DocumentError.h"
#include "FileStatus.h"
#include "InstructionSets.h"
#include "ProgramArguments.h"
#include "Progress.h"
#include "StandardStreams.h"

#include <clocale>

namespace {

using kelvo::platform::TStandardStream;

constexpr const char* ProgramName = "kelvo-convert";

// A message for standard error, in UTF-8; if even that cannot be written, nothing is left to
// tell, and the exit status says the rest.
void Say(const std::string& text)
{
    try {
        kelvo::platform::WriteText(TStandardStream::Error, text);
    } catch (const kelvo::platform::TDocumentError&) {
    }
}

void Complain(const std::string& message)
{
    Say(std::string(ProgramName) + ": " + message + "\n");
}

// Each input's size for the progress: a file's, nothing for a stream (known once it is read),
// and none for what is no file to read (missing, a folder), which fails without reading.
kelvo::cli::TProgress::TSizes InputSizes(const std::vector<std::string>& inputs)
{
    using namespace kelvo::platform;
    kelvo::cli::TProgress::TSizes sizes;
    for (const std::string& input : inputs) {
        const TFilePath path(input);
        if (input == kelvo::cli::StandardStream || KindOf(path) == TFileKind::Stream)
            sizes.emplace_back();
        else
            sizes.push_back(SizeOf(path).value_or(0));
    }
    return sizes;
}

int ConvertAll(const kelvo::cli::TCommandLine& line)
{
    using namespace kelvo::cli;
    const std::vector<std::string> inputs
        = line.files.empty() ? std::vector<std::string>{std::string(StandardStream)} : line.files;
    // Progress on a terminal only, where it updates in place; a file or a pipe gets nothing.
    const bool showProgress = !line.quiet && kelvo::platform::IsConsole(TStandardStream::Error);
    TProgress progress(showProgress ? InputSizes(inputs) : TProgress::TSizes(inputs.size()),
        showProgress ? TProgress::TDraw([](std::string_view text) { Say(std::string(text)); }) : nullptr);
    const auto complain = [&progress](const std::string& message) {
        progress.Clear();
        Complain(message);
    };
    const TWarn warn = line.quiet ? TWarn([](const std::string&) {}) : TWarn(complain);
    TConvertSettings settings{line.options, TSkipPrefixes(line.options.SkipPrefixes), line.force, warn};
    settings.read = [&progress](std::uint64_t bytes) { progress.Read(bytes); };
    TBlockThreads blockThreads;
    settings.blockThreads = &blockThreads;
    if (line.utf8Output)
        settings.encoding = kelvo::documents::TFileEncoding::Utf8;
    if (line.outputFolder) {
        try {
            RequireFolder(*line.outputFolder);
        } catch (const TJobError& error) {
            complain(error.what());
            return 1;
        }
    }
    std::vector<TBatchJob> jobs;
    for (const std::string& input : inputs) {
        TBatchJob& job = jobs.emplace_back(TBatchJob{input, {}, {}});
        try {
            job.output = line.output      ? *line.output
                : input == StandardStream ? std::string(StandardStream)
                                          : DefaultOutputPath(input, line.outputFolder);
        } catch (const TJobError& error) {
            job.failure = error.what();
        }
    }
    return ConvertBatch(jobs, settings, progress, complain);
}

// As every output, a failed write fails the run (--help >/dev/full).
int PrintInformation(const std::string& text)
{
    try {
        kelvo::platform::WriteText(TStandardStream::Output, text);
        return 0;
    } catch (const kelvo::platform::TDocumentError& error) {
        Complain("standard output: " + error.Reason());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kelvo::cli;
    kelvo::platform::UseBinaryStandardStreams();
    const std::vector<std::string> arguments = kelvo::platform::ProgramArguments(argc, argv);
    TCommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string_view>(arguments.begin(), arguments.end()));
    } catch (const TUsageError& error) {
        Complain(error.what());
        Say("Try '" + std::string(ProgramName) + " --help' for more information.\n");
        return 2;
    }
    if (line.help || line.version)
        return PrintInformation(line.help ? std::string(UsageText())
                                          : std::string(ProgramName)
                    + " " KELVO_VERSION "\ninstruction set: " + kelvo::engine::ActiveInstructions().name + "\n");
    // The encoding of the start strings given (ArgumentText); reading the locale costs a start.
    if (!line.options.SkipPrefixes.empty())
        std::setlocale(LC_CTYPE, "");
    return ConvertAll(line);
}
