#pragma once
// The failure of one conversion, for every part of kelvo-convert to throw.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvo::cli {

// A conversion that failed; what() names the file and says why, in one line.
class TJobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws the TJobError "NAME: reason", the name shown as ShownName shows it.
[[noreturn]] void FailJob(std::string_view name, const std::string& reason);

} // namespace kelvo::cli
