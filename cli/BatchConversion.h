#pragma once
// All inputs of one call, converted in order as ConvertOne converts each, but the small files
// of a group (plain text of less than a block, into files) several at once on threads made
// once for the call, and their saves' flushes grouped: each one's text written and made
// durable (the threads' flushes overlapping on the disk), then each put in place in input
// order, then each folder flushed once for the group. Every guarantee of a single save holds:
// a file is renamed into place only once its text is durable, nothing is lost, no temporary
// stays. Messages come in input order (a folder's flush, failing, after the group's others).

#include "ConvertJob.h"
#include "Progress.h"

#include <string>
#include <vector>

namespace kelvo::cli {

struct TBatchJob {
    std::string input;
    std::string output;
    std::string failure; // no output could be named: the message, in place of the conversion
};

// Gives the exit status: 0 when every job succeeded, 1 otherwise. complain takes each error.
int ConvertBatch(
    const std::vector<TBatchJob>& jobs, TConvertSettings& settings, TProgress& progress, const TWarn& complain);

} // namespace kelvo::cli
