// The region converter built for AVX2, with BMI1, BMI2 and POPCNT (this file's flags); used
// only where the processor has them (InstructionSets.cpp).

#define KELVO_INSTRUCTION_SET avx2
#include "VectorAvx2.h"

#include "RegionConverter.h"
