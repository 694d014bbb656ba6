#pragma once
// An input read through a recoder (documents::TStreamRecoder) as the block pipeline reads its
// text (TBlockReader): UTF-16 taken as the UTF-8 text it holds, a block of it at a time.

#include "BlockConversion.h"
#include "StreamRecoder.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvo::cli {

class TRecodedInput {
public:
    // read gives the input's bytes that follow those given to Start, blockSize at a time.
    TRecodedInput(documents::TStreamRecoder recoder, TBlockReader read, std::size_t blockSize);

    // The recoded text of the input's first bytes (ended: of all of them), as far as the
    // characters they complete; valid as long as the input.
    std::string_view Start(std::string_view bytes, bool ended);
    // As TBlockReader: size bytes of the text that follow, fewer only at its end.
    std::size_t ReadInto(char* into, std::size_t size);

private:
    // Reads a block of the input and recodes it.
    void ReadBlock();

    documents::TStreamRecoder FRecoder;
    TBlockReader FRead;
    std::string FBlock; // read
    std::string FStart;
    std::string FReady;     // recoded and not all given yet
    std::size_t FGiven = 0; // of FReady
    bool FEnded = false;    // the input is read to its end
};

} // namespace kelvo::cli
