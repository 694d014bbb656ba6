/*
 * Serves recoded text in whatever sizes the caller asks for, while reading the input in fixed
 * blocks. Start recodes the first bytes into FStart, and ReadInto then continues with the text
 * after them, refilling FReady through ReadBlock. Both feed the same FRecoder, so Start must come
 * first.
 */
#include "RecodedInput.h"

#include <algorithm>

namespace kelvo::cli {

TRecodedInput::TRecodedInput(documents::TStreamRecoder recoder, TBlockReader read, std::size_t blockSize)
    : FRecoder(std::move(recoder)), FRead(std::move(read)), FBlock(blockSize, '\0')
{
}

std::string_view TRecodedInput::Start(std::string_view bytes, bool ended)
{
    FEnded = ended;
    FRecoder.Recode(bytes, ended, [this](std::string_view text) { FStart.append(text); });
    return FStart;
}

std::size_t TRecodedInput::ReadInto(char* into, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size && (FGiven < FReady.size() || !FEnded)) {
        // A block may recode to no text, so the loop tests again after each read.
        if (FGiven == FReady.size()) {
            ReadBlock();
            continue;
        }
        const std::size_t taken = std::min(size - filled, FReady.size() - FGiven);
        std::copy_n(FReady.data() + FGiven, taken, into + filled);
        filled += taken;
        FGiven += taken;
    }
    return filled;
}

void TRecodedInput::ReadBlock()
{
    FReady.clear();
    FGiven = 0;
    const std::size_t got = FRead(FBlock.data(), FBlock.size());
    // A short read marks the end; an input that fills its last block exactly takes one more read,
    // of 0 bytes.
    FEnded = got < FBlock.size();
    FRecoder.Recode(
        std::string_view(FBlock).substr(0, got), FEnded, [this](std::string_view text) { FReady.append(text); });
}

} // namespace kelvo::cli
