// Waiting on 32-bit words shared between threads or processes (futexes). The words may live in private
// or in shared mappings: every operation uses the shared (non-private) futex keys.
#pragma once

#include <cstdint>
#include <span>

#include <time.h>

namespace platform::futex {

enum class Outcome { Woken, TimedOut, Failed };

// Sleeps while every word in `words` (at most 128) still holds 0, until a wake-up on one of them or the
// CLOCK_MONOTONIC time `deadline` (null: no limit). Woken may be spurious: callers check the words again.
Outcome waitWhileZero(std::span<std::uint32_t* const> words, const timespec* deadline);

// Wakes every thread sleeping on `word`.
void wakeAll(std::uint32_t* word);

}  // namespace platform::futex
