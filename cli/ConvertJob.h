#pragma once
// One conversion of kelvo-convert: an input file or standard input to an output file or
// standard output.

#include "ByteStreams.h"
#include "ConvertText.h"
#include "DocumentFile.h"
#include "JobError.h"
#include "SkipPrefixes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::cli {

class TBlockThreads;

// The name the window proposes: "[변환] " followed by the input's file name, in its folder or
// in folder when one is given. Throws TJobError for an input that is a pipe or a device
// without a folder given, as it has no folder of its own.
std::string DefaultOutputPath(const std::string& input, const std::optional<std::string>& folder);

// Throws TJobError unless folder is one.
void RequireFolder(const std::string& folder);

// What every input of one run is converted with.
struct TConvertSettings {
    TConvertOptions options; // its start strings come from prefixes, for each input
    TSkipPrefixes prefixes;
    bool force = false;                                                       // an output file that exists is replaced
    TWarn warn;                                                               // what the run goes on after
    documents::TFileEncoding encoding = documents::TFileEncoding::BySaveRule; // of plain-text outputs
    std::function<void(std::uint64_t bytes)> read = [](std::uint64_t) {};     // told of the input read, for progress
    TBlockThreads* blockThreads = nullptr; // for the long inputs, made once for the run; none: each makes its own
};

// A small plain-text file converted and written into its output, neither flushed to the disk
// nor put in place yet: the part of a conversion that may run on any thread, many at once.
struct TPreparedSave {
    std::unique_ptr<TOutputStream> file;              // none when it failed
    std::string failure;                              // the TJobError's message then
    std::vector<std::string> warnings;                // the conversion's, in order
    std::optional<documents::TTextEncoding> encoding; // of the input, for its start strings' warnings
    std::uint64_t bytes = 0;                          // read
};

// Nothing when the input is not one for it (standard input, a stream, Rich Text Format,
// UTF-16, a file of a block or more, an output that is a stream or Rich Text Format...):
// ConvertOne converts those. settings is only read.
std::optional<TPreparedSave> PrepareSave(
    const std::string& input, const std::string& output, const TConvertSettings& settings);

// input and output are paths as bytes, or "-" for the standard streams. Named files are read
// and written through the document module, so their format follows the extension. An input
// holding a NUL byte is converted up to it, with a warning. Throws TJobError; nothing is
// written then.
void ConvertOne(const std::string& input, const std::string& output, TConvertSettings& settings);

} // namespace kelvo::cli
