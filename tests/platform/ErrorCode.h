#pragma once
// The errno value a document action failed with, for tests that check why.

#include "DocumentError.h"

// 0 when the action did not fail.
template <class Action>
int ErrorCodeOf(Action&& action)
{
    try {
        action();
    } catch (const kelvo::documents::DocumentError& error) {
        return error.Code();
    }
    return 0;
}
