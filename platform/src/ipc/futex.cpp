/*
 * Sleeps on several 32-bit words at once with futex_waitv, and wakes sleepers with FUTEX_WAKE,
 * both with shared keys.
 */
#include "futex.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::futex {

Outcome waitWhileZero(std::span<std::uint32_t* const> words, const timespec* deadline) {
    if (words.empty() || words.size() > FUTEX_WAITV_MAX) {
        return Outcome::Failed;
    }
    std::vector<futex_waitv> waiters(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        waiters[i].val = 0;
        waiters[i].uaddr = reinterpret_cast<std::uintptr_t>(words[i]);
        waiters[i].flags = FUTEX_32;
    }
    // The deadline is absolute on CLOCK_MONOTONIC; each word is compared with 0 as the sleep
    // begins.
    long result = ::syscall(SYS_futex_waitv, waiters.data(), static_cast<unsigned>(waiters.size()), 0u,
                            deadline, CLOCK_MONOTONIC);
    if (result >= 0 || errno == EAGAIN || errno == EINTR) {
        return Outcome::Woken;  // EAGAIN: a word was no longer 0 when the wait began
    }
    return errno == ETIMEDOUT ? Outcome::TimedOut : Outcome::Failed;
}

// INT_MAX as the count wakes every sleeper on the word.
void wakeAll(std::uint32_t* word) {
    ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace platform::futex
