// The fused ConvertText against the pass-by-pass reference, with each instruction set the
// processor runs, for every combination of the switches, over tricky texts, random texts
// from a fixed seed and texts that meet the block and region edges of the fast paths.

#include "ConversionCases.h"
#include "InstructionSets.h"
#include "ReferenceConvert.h"

#include <doctest/doctest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

// The reference once, then each set's conversion against it.
void CompareWithReference(const TConvertOptions& options, const TByteString& text)
{
    const TByteString reference = reference::ReferenceConvertText(text, options);
    for (const engine::TInstructionSet* set : engine::RunnableInstructionSets()) {
        engine::UseInstructionSet(set);
        const TByteString fused = ConvertText(text, options);
        if (fused != reference)
            FAIL(set->name << ": " << Mismatch(options, text, fused, reference));
    }
    engine::UseInstructionSet(nullptr);
}

std::vector<TByteString> BlockEdgeTexts()
{
    std::mt19937 edges(64);
    std::vector<TByteString> texts;
    for (int i = 0; i < 6; ++i)
        texts.push_back(BlockEdgeText(edges, 700));
    texts.push_back(ShortLineText(edges, 700));
    return texts;
}

// Every switch combination with every count pair and prefix list, on each text.
void CompareEveryCombination(const std::vector<TByteString>& texts)
{
    for (std::size_t list = 0; list < std::size(prefixLists); ++list) {
        INFO("prefix list " << list);
        for (unsigned switches = 0; switches <= allSwitches; ++switches)
            for (const auto& counts : countPairs)
                for (const TByteString& text : texts)
                    CompareWithReference(OptionsFor(switches, counts, prefixLists[list]), text);
    }
}

} // namespace

// One case for each kind of text, so that they run as test entries of their own.
TEST_CASE("every switch combination and count gives the reference's bytes: tricky texts")
{
    CompareEveryCombination(TrickyTexts());
}

TEST_CASE("every switch combination and count gives the reference's bytes: random texts")
{
    CompareEveryCombination(RandomTexts(24));
}

TEST_CASE("every switch combination and count gives the reference's bytes: block edges")
{
    CompareEveryCombination(BlockEdgeTexts());
}

// Texts of several regions: one switch at a time, and all of them, for their cost.
TEST_CASE("texts across the region edges give the reference's bytes")
{
    const TByteString text = RegionEdgeText();
    for (const std::size_t list : {std::size_t{2}, std::size_t{1}}) { // start strings of every kind, one byte
        INFO("prefix list " << list);
        for (const unsigned switches : {0u, 1u, 2u, 4u, 8u, 8u | 16u | 32u | 64u | 128u | 256u, allSwitches})
            CompareWithReference(OptionsFor(switches, {2, 4}, prefixLists[list]), text);
    }
}
