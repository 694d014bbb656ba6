/*
 * Turns a failed conversion into one exception whose message fits one line.
 */
#include "JobError.h"

#include "Quoting.h"

namespace kelvo::cli {

void FailJob(std::string_view name, const std::string& reason)
{
    throw TJobError(ShownName(name) + ": " + reason);
}

} // namespace kelvo::cli
