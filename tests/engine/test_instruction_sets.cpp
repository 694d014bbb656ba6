// The choice of the region converter's copy: the environment variable KELVO_INSTRUCTION_SET
// forces one (this program runs once without it and once with it, see CMakeLists.txt), and
// UseInstructionSet overrides both.

#include "InstructionSets.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <string>

using namespace kelvo::engine;

TEST_CASE("the scalar copy runs everywhere, last, and each runnable set is named once")
{
    const auto sets = RunnableInstructionSets();
    REQUIRE(!sets.empty());
    CHECK(std::string(sets.back()->name) == "scalar");
    for (std::size_t i = 0; i < sets.size(); ++i)
        for (std::size_t k = i + 1; k < sets.size(); ++k)
            CHECK(std::string(sets[i]->name) != sets[k]->name);
}

TEST_CASE("KELVO_INSTRUCTION_SET names the set that conversions use, else the fastest runs")
{
    const char* wanted = std::getenv("KELVO_INSTRUCTION_SET");
    const std::string expected = wanted != nullptr ? wanted : RunnableInstructionSets().front()->name;
    CHECK(ActiveInstructions().name == expected);
}

TEST_CASE("UseInstructionSet overrides the choice until it is given nullptr")
{
    const TInstructionSet& chosen = ActiveInstructions();
    for (const TInstructionSet* set : RunnableInstructionSets()) {
        UseInstructionSet(set);
        CHECK(&ActiveInstructions() == set);
    }
    UseInstructionSet(nullptr);
    CHECK(&ActiveInstructions() == &chosen);
}
