/*
 * Implements events that threads or processes wait for, in the manner of Windows events: a word
 * that is 1 when signalled, cleared by a successful wait on an auto-reset event and left set on a
 * manual-reset one. An unnamed event keeps its State in process memory; a named one keeps it in a
 * shared block file under the events directory, where openCount lets the last close remove the
 * name. set wakes every sleeper on the word, and waitAny lets them race to take it.
 */
#include "platform/ipc/event.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "futex.h"
#include "ipc_files.h"
#include "platform/ipc/shared_block.h"

namespace platform {

// The layout of an event, in process memory or at the start of a named event's file. `signalled` is
// the futex word (1 signalled, 0 not); `openCount` is changed only under the file's lock.
struct Event::State {
    std::uint32_t signalled = 0;
    std::uint32_t manualReset = 0;
    std::uint32_t openCount = 0;
};

namespace {

// The fields are plain integers so that they can live in a mapped file; atomic_ref gives them
// atomic access in place.
std::atomic_ref<std::uint32_t> signalWord(std::uint32_t& word) {
    return std::atomic_ref<std::uint32_t>(word);
}

// The absolute CLOCK_MONOTONIC time `timeoutMs` from now.
timespec deadlineAfter(int timeoutMs) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: now 5 s + 900000000 ns and timeoutMs 1500 give nanos 1400000000, so the deadline is
    // 7 s + 400000000 ns.
    long long nanos =
        static_cast<long long>(now.tv_nsec) + static_cast<long long>(timeoutMs % 1000) * 1000000;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + timeoutMs / 1000 + static_cast<time_t>(nanos / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanos % 1000000000);
    return deadline;
}

}  // namespace

Event::Event(std::unique_ptr<State> local, std::unique_ptr<SharedBlock> named, State* state)
    : local_(std::move(local)), named_(std::move(named)), state_(state) {}

Event Event::create(EventReset reset, bool initiallySignalled) {
    auto state = std::make_unique<State>();
    state->manualReset = reset == EventReset::Manual ? 1 : 0;
    state->signalled = initiallySignalled ? 1 : 0;
    State* raw = state.get();
    return Event(std::move(state), nullptr, raw);
}

std::optional<Event> Event::createNamed(std::string_view name, EventReset reset, bool initiallySignalled,
                                        bool* existed, std::string* error) {
    return attachNamed(name, true, reset, initiallySignalled, existed, error);
}

std::optional<Event> Event::openNamed(std::string_view name, std::string* error) {
    return attachNamed(name, false, EventReset::Manual, false, nullptr, error);
}

std::optional<Event> Event::attachNamed(std::string_view name, bool mayCreate, EventReset reset,
                                        bool initiallySignalled, bool* existed, std::string* error) {
    auto directory = ipcfiles::ipcDirectory("events", error);
    if (!directory) {
        return std::nullopt;
    }
    auto block = SharedBlock::openIn(*directory, name, sizeof(State), mayCreate, error);
    if (!block) {
        return std::nullopt;
    }
    // The block comes back already locked, so the creator's setup and every openCount increment
    // finish before another opener reads the state.
    std::lock_guard held(*block, std::adopt_lock);
    auto* state = static_cast<State*>(block->data());
    // An opener of an existing event keeps its reset mode and signal state, and the arguments
    // given here have no effect.
    if (block->created()) {
        state->manualReset = reset == EventReset::Manual ? 1 : 0;
        signalWord(state->signalled).store(initiallySignalled ? 1 : 0);
    }
    ++state->openCount;
    if (existed != nullptr) {
        *existed = !block->created();
    }
    return Event(nullptr, std::move(block), state);
}

Event::Event(Event&& other) noexcept
    : local_(std::move(other.local_)),
      named_(std::move(other.named_)),
      state_(std::exchange(other.state_, nullptr)) {}

Event& Event::operator=(Event&& other) noexcept {
    if (this != &other) {
        close();
        local_ = std::move(other.local_);
        named_ = std::move(other.named_);
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

Event::~Event() {
    close();
}

// Runs under the file's lock. The last handle to close removes the name, so a later createNamed
// with that name makes a new file.
void Event::close() {
    if (named_) {
        std::lock_guard held(*named_);
        if (--state_->openCount == 0) {
            named_->removeName();
        }
    }
    named_.reset();
    local_.reset();
    state_ = nullptr;
}

void Event::set() {
    if (state_ != nullptr) {
        signalWord(state_->signalled).store(1, std::memory_order_release);
        futex::wakeAll(&state_->signalled);
    }
}

void Event::reset() {
    if (state_ != nullptr) {
        // Clearing needs no wake-up, because sleepers wait only while the word is 0.
        signalWord(state_->signalled).store(0, std::memory_order_release);
    }
}

// For auto-reset events the exchange from 1 to 0 succeeds for one caller only, so one set releases
// one waiter. waitAny checks state_ before calling this.
bool Event::tryTake() {
    auto word = signalWord(state_->signalled);
    if (state_->manualReset != 0) {
        return word.load(std::memory_order_acquire) != 0;
    }
    std::uint32_t expected = 1;
    return word.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

WaitResult Event::wait(int timeoutMs) {
    Event* self = this;
    return waitAny(std::span<Event* const>(&self, 1), timeoutMs).result;
}

// When several events are signalled, the one earlier in the span wins. A negative timeout waits
// without limit and 0 makes one pass. A null event fails at once; an empty span or more than 128
// events fails at the first sleep.
WaitAnyResult waitAny(std::span<Event* const> events, int timeoutMs) {
    std::vector<std::uint32_t*> words;
    for (Event* event : events) {
        if (event == nullptr || event->state_ == nullptr) {
            return {WaitResult::Failed, 0};
        }
        words.push_back(&event->state_->signalled);
    }
    auto takeFirst = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->tryTake()) {
                return i;
            }
        }
        return std::nullopt;
    };
    timespec deadline = deadlineAfter(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (auto taken = takeFirst()) {
            return {WaitResult::Signalled, *taken};
        }
        if (timeoutMs == 0) {
            return {WaitResult::Timeout, 0};
        }
        // Woken only means a word changed or the return was spurious: the loop takes again, and
        // sleeps again when another waiter was faster. The deadline is absolute, so repeated
        // sleeps do not stretch the timeout.
        switch (futex::waitWhileZero(words, timeoutMs < 0 ? nullptr : &deadline)) {
            case futex::Outcome::Woken:
                break;
            case futex::Outcome::TimedOut:
                // A set that came just at the timeout still counts.
                if (auto taken = takeFirst()) {
                    return {WaitResult::Signalled, *taken};
                }
                return {WaitResult::Timeout, 0};
            case futex::Outcome::Failed:
                return {WaitResult::Failed, 0};
        }
    }
}

}  // namespace platform
