#pragma once
// Named temporary files of saves in progress, removed when SIGINT, SIGTERM or SIGHUP ends
// the program, so that an interrupted save leaves no stray file. The handler then ends the
// program by the signal's default action. A signal whose disposition is not the default
// when a temporary is registered (ignored, or handled by the program, which then ends
// itself in its own way) is left alone.

#include <signal.h>

namespace kelvo::platform {

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that creating or removing a
// temporary and registering or forgetting it happen together.
class THeldSignals {
public:
    THeldSignals();
    ~THeldSignals();
    THeldSignals(const THeldSignals&) = delete;
    THeldSignals& operator=(const THeldSignals&) = delete;

private:
    sigset_t FPrevious; // the thread's signal mask before
};

// A name (at most 31 bytes) in the folder opened as folderFd, to be removed on a signal.
// Call with the signals held. Returns the slot for ForgetTemporary, or -1 when every slot
// is taken (more saves at once than a batch of kelvo-convert has).
int RegisterTemporary(int folderFd, const char* name);
void ForgetTemporary(int slot);

} // namespace kelvo::platform
