#include "mapping_guard.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace platform::mapping {

namespace {

constexpr std::size_t kMaxGuarded = 64;

// One guarded mapping. Read by the signal handler, so plain atomics only: a slot is claimed by its
// start address and filled before it is published by its size.
struct Guarded {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::size_t> size{0};
    std::atomic<int> fd{-1};
};

std::array<Guarded, kMaxGuarded> g_guarded;
struct sigaction g_previous {};
std::once_flag g_installed;

// Backs the page again: the file grows back to the block's size. When even that fails the block is
// given anonymous zero pages, so this process goes on with a private block instead of crashing.
bool restore(std::uintptr_t address) {
    for (Guarded& guarded : g_guarded) {
        const std::uintptr_t begin = guarded.begin.load();
        const std::size_t size = guarded.size.load();
        if (size == 0 || address < begin || address - begin >= size) {
            continue;
        }
        if (::ftruncate(guarded.fd.load(), static_cast<off_t>(size)) == 0) {
            return true;
        }
        return ::mmap(reinterpret_cast<void*>(begin), size, PROT_READ | PROT_WRITE,
                      MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED;
    }
    return false;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    if (info != nullptr && info->si_code > 0 && restore(reinterpret_cast<std::uintptr_t>(info->si_addr))) {
        return;  // the faulting access runs again, now on backed memory
    }
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        // As if this handler had never been there: the default action ends the process, for a fault
        // when the access runs again, for a signal that was sent once it is delivered again.
        ::signal(signal, SIG_DFL);
        if (info == nullptr || info->si_code <= 0) {
            ::raise(signal);
        }
    }
}

void install() {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
}

}  // namespace

bool guard(void* data, std::size_t size, int fd) {
    std::call_once(g_installed, install);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (Guarded& guarded : g_guarded) {
        std::uintptr_t free = 0;
        if (guarded.begin.compare_exchange_strong(free, begin)) {
            guarded.fd.store(fd);
            guarded.size.store(size);
            return true;
        }
    }
    return false;
}

void unguard(void* data) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (Guarded& guarded : g_guarded) {
        if (guarded.begin.load() == begin && guarded.size.load() != 0) {
            guarded.size.store(0);
            guarded.fd.store(-1);
            guarded.begin.store(0);
            return;
        }
    }
}

}  // namespace platform::mapping
