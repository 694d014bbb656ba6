// The region converter a byte at a time, for every processor: the only one where the engine
// knows no vector unit, and tested against the others on x86-64.

#define KELVO_INSTRUCTION_SET scalar
#include "VectorScalar.h"

#include "RegionConverter.h"
