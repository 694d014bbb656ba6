#include "ProgramArguments.h"

#include <algorithm>

namespace kelvo::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

} // namespace kelvo::platform
