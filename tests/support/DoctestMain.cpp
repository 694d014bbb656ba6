// The one main() of the test programs that run without Qt, on every system the converter
// builds for.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
