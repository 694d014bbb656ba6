// The region converter built for SSE2, which every x86-64 processor has.

#define KELVO_INSTRUCTION_SET sse2
#include "VectorSse2.h"

#include "RegionConverter.h"
