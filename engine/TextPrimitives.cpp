#include "TextPrimitives.h"
