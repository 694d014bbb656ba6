#pragma once
// The errno value a file action failed with, for tests that check why.

#include "DocumentError.h"

// 0 when the action did not fail.
template <class Action>
int ErrorCodeOf(Action&& action)
{
    try {
        action();
    } catch (const kelvo::platform::TDocumentError& error) {
        return error.Code();
    }
    return 0;
}
