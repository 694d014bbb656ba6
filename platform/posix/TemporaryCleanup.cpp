#include "TemporaryCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kelvo::platform {

namespace {

constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct TTemporarySlot {
    std::atomic<int> folderFd{-1}; // -1: free; the name is complete before this is set
    char name[32] = {};
};

// A batch of kelvo-convert keeps two groups of up to 512 saves under way, each with its temporary.
TTemporarySlot Slots[1024 + 64];

// Only async-signal-safe calls: unlinkat, sigaction, raise.
void RemoveTemporariesAndEnd(int signal)
{
    for (TTemporarySlot& slot : Slots) {
        const int folderFd = slot.folderFd.load();
        if (folderFd >= 0)
            unlinkat(folderFd, slot.name, 0);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    raise(signal); // delivered when the handler returns, the signal being blocked in it
}

// Looked at on each registration, so that a disposition the program changed back to the
// default is covered again.
void InstallHandlers()
{
    for (const int signal : CleanedSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO)
            || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = RemoveTemporariesAndEnd;
        sigfillset(&cleanup.sa_mask);
        sigaction(signal, &cleanup, nullptr);
    }
}

sigset_t CleanedSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : CleanedSignals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

THeldSignals::THeldSignals()
{
    const sigset_t held = CleanedSignalSet();
    pthread_sigmask(SIG_BLOCK, &held, &FPrevious);
}

THeldSignals::~THeldSignals()
{
    pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr);
}

int RegisterTemporary(int folderFd, const char* name)
{
    InstallHandlers();
    for (int i = 0; i < int(std::size(Slots)); ++i) {
        TTemporarySlot& slot = Slots[i];
        int expected = -1;
        // Claimed with a placeholder first, so that the name is never read half-written.
        if (slot.folderFd.load(std::memory_order_relaxed) != -1 || !slot.folderFd.compare_exchange_strong(expected, -2))
            continue;
        std::strncpy(slot.name, name, sizeof(slot.name) - 1);
        slot.folderFd.store(folderFd);
        return i;
    }
    return -1;
}

void ForgetTemporary(int slot)
{
    if (slot >= 0)
        Slots[slot].folderFd.store(-1);
}

} // namespace kelvo::platform
