// Message windows: addressable receivers of messages in the manner of Windows windows, without anything
// to see. A window is owned by the thread that created it; its procedure runs only on that thread.
//
// Handles. A window handle is a non-zero 32-bit value, unique among all windows ever made in one runtime
// directory (a counter in <runtime>/windows/next-handle, advanced under a file lock), so it can be stored
// in shared memory and used from any thread of any process of the same user. It is never reused.
//
// Registry. Every window has an entry <runtime>/windows/w<handle as 8 hex digits> naming its process,
// thread, the thread's socket, its class name and window name (see window_wire.h). findWindow() reads
// these entries; entries of processes that died are skipped and removed.
//
// Transport. A thread that owns windows listens on a Unix stream socket <runtime>/windows/t<pid>-<tid>.
// Other processes connect to it (one connection per sending thread and receiving thread, kept open, so
// the posts of one thread arrive in order) and write 40-byte frames: Post, Send, and the Reply the owner
// writes back for every Send. Both ends check the peer's credentials on every connection and refuse other
// users. Within one process, messages to a window of another thread go straight into that thread's
// queue. Messages carry integers only: a pointer in wParam or lParam means nothing in another process.
//
// Delivery. postMessage() queues and returns. sendMessage() to a window of the calling thread calls its
// procedure directly; to any other window it waits until the owning thread has handled the message and
// returns the procedure's result. While it waits, the calling thread handles messages SENT to its own
// windows (not posted ones, nor timers), so two threads or processes that send to each other at the same
// moment both complete. A send fails at once when the window does not exist (any more), when its thread
// ended, or when its process died; it gives up after `timeoutMs` when the owner does not answer.
//
// Running the windows of a thread. Either a loop of getMessage() and dispatchMessage() ended by
// postQuitMessage(), or, inside another event loop (Qt), watch messageFd() for readability and call
// pump(). Messages sent to the thread are handled inside getMessage() and pump(); posted messages come
// first in the order they were posted, then the quit request, then due timers.
//
// Lifetime. destroyWindow() works only on the owning thread (another thread or process sends WM_CLOSE;
// defaultWindowProcedure() answers it by destroying the window). When a thread ends, its remaining windows
// are removed without calling their procedures, and senders waiting on them fail. Sending and posting
// still work after that, while the process exits (a library's unload-time destructor may tell another
// process that it leaves). A process that forks must not use the windows of its parent in the child.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

using WindowHandle = std::uint32_t;

inline constexpr std::uint32_t WM_CREATE = 0x0001;   // sent by createWindow(); -1 refuses the creation
inline constexpr std::uint32_t WM_DESTROY = 0x0002;  // sent by destroyWindow() while the handle is valid
inline constexpr std::uint32_t WM_CLOSE = 0x0010;    // the default procedure destroys the window
inline constexpr std::uint32_t WM_QUIT = 0x0012;     // what getMessage() reports after postQuitMessage()
inline constexpr std::uint32_t WM_TIMER = 0x0113;    // wParam: the timer id, lParam: 0
inline constexpr std::uint32_t WM_USER = 0x0400;     // first number free for the windows' own messages

struct Message {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

using WindowProcedure = std::function<std::intptr_t(WindowHandle window, std::uint32_t message,
                                                    std::uintptr_t wParam, std::intptr_t lParam)>;

// How long a send waits for a window of another thread by default.
inline constexpr int kDefaultSendTimeoutMs = 10000;

// Creates a window owned by the calling thread and sends it WM_CREATE. Returns its handle, or 0 when the
// runtime directory, the thread's socket or the registry cannot be had, or the procedure answered
// WM_CREATE with -1.
WindowHandle createWindow(const std::string& className, const std::string& windowName,
                          WindowProcedure procedure);

// Sends WM_DESTROY to the window, then removes it, its timers and its pending messages. Only the owning
// thread can destroy a window; false otherwise, or when there is no such window.
bool destroyWindow(WindowHandle window);

// The oldest live window of this user whose class name and window name match; a null argument matches
// any. 0 when there is none.
WindowHandle findWindow(const char* className, const char* windowName);

// Queues the message for the window's thread. False when the window does not exist, its thread ended,
// its process cannot be reached, or its queue is full.
bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// Like postMessage(), but a message equal to one still waiting in the queue of a window of this process
// (same window, number and parameters) is not queued a second time: for announcements such as "the
// cameras changed, look again", where a second waiting copy would only repeat the first. A window of
// another process gets the message as from postMessage().
bool postMessageOnce(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// Delivers the message and waits for the procedure's result (see "Delivery" above). nullopt when the
// window does not exist, its thread or process ended or refused the connection, or no answer came
// within `timeoutMs` (negative: no limit).
std::optional<std::intptr_t> sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                         std::intptr_t lParam, int timeoutMs = kDefaultSendTimeoutMs);

enum class Fetch { Message, Quit, Failed };

// Waits for the next posted message or timer of the calling thread's windows, handling sent messages
// meanwhile. Quit after postQuitMessage() (message WM_QUIT, wParam the exit code); Failed when the thread
// cannot run windows (no descriptors left).
Fetch getMessage(Message& message);

// Calls the procedure of the message's window (owned by the calling thread); its result, 0 when the
// window is gone.
std::intptr_t dispatchMessage(const Message& message);

// Asks the calling thread's loop to end once the posted messages are handled.
void postQuitMessage(int exitCode);

// A descriptor of the calling thread that becomes readable when pump() has work: watch it with the other
// event loop (e.g. a QSocketNotifier) and call pump() when it fires. -1 when the thread cannot run
// windows. It stays valid until the thread ends; do not close it.
int messageFd();

// Handles, without blocking, every message sent to the calling thread, the posted messages that were
// queued when it started, and the due timers. Returns the exit code when postQuitMessage() was called.
std::optional<int> pump();

// Starts (or restarts with a new interval) timer `id` of a window owned by the calling thread: every
// `intervalMs` (at least 1) the window gets WM_TIMER with wParam `id`. Like Windows, a timer that falls
// behind is delivered once, not once per missed interval. False when the window is not the calling
// thread's.
bool setTimer(WindowHandle window, std::uintptr_t id, unsigned intervalMs);
bool killTimer(WindowHandle window, std::uintptr_t id);

// The handling every procedure can pass messages on to: WM_CLOSE destroys the window; everything else
// is answered with 0.
std::intptr_t defaultWindowProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

}  // namespace platform
