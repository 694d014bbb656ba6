#include "ConvertText.h"
