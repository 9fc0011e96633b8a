// Events in the manner of Windows event objects: a signalled/unsignalled state that threads wait for.
//
// A manual-reset event stays signalled until reset and releases every waiter; an automatic-reset event
// releases exactly one waiter per set() and is unsignalled again by that release (a set() with nobody
// waiting keeps it signalled until the next wait).
//
// Local events belong to one process. Named events live in the runtime directory (file
// <runtime>/events/<name>, holding the state word and a count of open handles) and work across the
// processes of one user: a set() in one process wakes a wait() in another. The name disappears when the
// last handle to it is closed; a process that dies without closing leaves its count behind, so the event
// then lasts until the runtime directory is cleared.
//
// Waits sleep on the state word with futexes (futex_waitv, Linux 5.16 or later); every set() wakes all
// sleepers of the event, and each re-checks the state, so an automatic-reset event is taken by exactly
// one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class SharedBlock;

enum class EventReset { Manual, Automatic };
enum class WaitResult { Signalled, Timeout, Failed };

inline constexpr int kWaitForever = -1;

struct WaitAnyResult {
    WaitResult result = WaitResult::Failed;
    std::size_t index = 0;  // which event released the wait, when result is Signalled
};

class Event;

// Waits until one of `events` (1 to 128, none null or moved-from) is signalled, taking only that one
// when it is an automatic-reset event; the lowest index wins when several are. Timeout as for
// Event::wait().
WaitAnyResult waitAny(std::span<Event* const> events, int timeoutMs);

class Event {
public:
    // A process-local event.
    static Event create(EventReset reset, bool initiallySignalled);

    // Creates the named event, or opens it when it exists (then `reset` and `initiallySignalled` are
    // ignored, and *existed is set to true). nullopt, with the reason in *error, when the name is invalid
    // or the runtime directory is refused.
    static std::optional<Event> createNamed(std::string_view name, EventReset reset, bool initiallySignalled,
                                            bool* existed = nullptr, std::string* error = nullptr);

    // Opens an existing named event; nullopt when there is none of that name.
    static std::optional<Event> openNamed(std::string_view name, std::string* error = nullptr);

    Event(Event&& other) noexcept;
    Event& operator=(Event&& other) noexcept;
    ~Event();  // closes the handle (for a named event: the last close removes the name)

    bool valid() const { return state_ != nullptr; }  // false only for a moved-from event

    void set();
    void reset();
    // Waits until the event is signalled (taking it, for an automatic-reset event) or `timeoutMs` has
    // passed (kWaitForever: no limit; 0: only a check).
    WaitResult wait(int timeoutMs);

private:
    struct State;
    Event(std::unique_ptr<State> local, std::unique_ptr<SharedBlock> named, State* state);
    static std::optional<Event> attachNamed(std::string_view name, bool mayCreate, EventReset reset,
                                            bool initiallySignalled, bool* existed, std::string* error);
    void close();
    bool tryTake();
    friend WaitAnyResult waitAny(std::span<Event* const> events, int timeoutMs);

    std::unique_ptr<State> local_;
    std::unique_ptr<SharedBlock> named_;
    State* state_ = nullptr;
};

}  // namespace platform
