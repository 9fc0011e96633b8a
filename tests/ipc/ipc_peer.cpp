// The other process of the cross-process tests. Each role is one thing a process of the camera stack
// does with the platform pieces; the exit code tells the test how it went.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "peer_protocol.h"
#include "platform/ipc/event.h"
#include "platform/ipc/message_window.h"
#include "platform/ipc/shared_block.h"

namespace {

using namespace platform;
using namespace peer;

// block-attach <name> <size> <rounds>: open or create the block; the creator marks it; then count up the
// first word `rounds` times under the block's lock with a deliberately slow read-modify-write.
int blockAttach(const std::string& name, std::size_t size, int rounds) {
    auto block = SharedBlock::openOrCreate(name, size);
    if (!block) {
        return kFailed;
    }
    auto* words = static_cast<std::uint32_t*>(block->data());
    bool created = block->created();
    if (created) {
        words[1] = kCreatorMark;
    }
    block->unlock();
    for (int round = 0; round < rounds; ++round) {
        std::lock_guard held(*block);
        std::uint32_t value = words[0];
        sched_yield();
        words[0] = value + 1;
    }
    return created ? kCreated : kOpened;
}

// event-set <name>
int eventSet(const std::string& name) {
    auto event = Event::openNamed(name);
    if (!event) {
        return kFailed;
    }
    event->set();
    return kDone;
}

// event-wait <name> <ready name> <timeout ms>: tells the test it is about to wait, then waits.
int eventWait(const std::string& name, const std::string& readyName, int timeoutMs) {
    auto event = Event::openNamed(name);
    auto ready = Event::openNamed(readyName);
    if (!event || !ready) {
        return kFailed;
    }
    ready->set();
    switch (event->wait(timeoutMs)) {
        case WaitResult::Signalled:
            return kDone;
        case WaitResult::Timeout:
            return kTimedOut;
        case WaitResult::Failed:
            break;
    }
    return kFailed;
}

int runLoop() {
    Message message;
    while (getMessage(message) == Fetch::Message) {
        dispatchMessage(message);
    }
    return kDone;
}

// serve <class> <name>: a window <name> and a second one <name>-2 answering the test's messages
// (see peer_protocol.h) until the first is closed.
int serve(const std::string& className, const std::string& windowName) {
    std::uint64_t postedDigest = 0;
    WindowHandle mainWindow = 0;
    auto procedure = [&](WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) -> std::intptr_t {
        switch (message) {
            case kAdd:
                return static_cast<std::intptr_t>(wParam) + lParam;
            case kRecord:
                postedDigest = postedDigest * 31 + wParam;
                return 0;
            case kDigest:
                return static_cast<std::intptr_t>(postedDigest);
            case kAskBack: {
                auto answer = sendMessage(static_cast<WindowHandle>(lParam), kAdd, wParam, 0);
                return answer ? *answer + 1000 : -1;
            }
            case WM_DESTROY:
                if (window == mainWindow) {
                    postQuitMessage(0);
                }
                return 0;
            default:
                return defaultWindowProcedure(window, message, wParam, lParam);
        }
    };
    mainWindow = createWindow(className, windowName, procedure);
    if (mainWindow == 0 || createWindow(className, windowName + "-2", procedure) == 0) {
        return kFailed;
    }
    return runLoop();
}

// mutual <class> <name> <peer class> <peer name> <go event>: once the go event is set, sends kAdd to the
// peer's window while the peer sends to ours; then serves until closed. Done when the answer was right.
int mutual(const std::string& className, const std::string& windowName, const std::string& peerClass,
           const std::string& peerName, const std::string& goName) {
    WindowHandle own = createWindow(
        className, windowName,
        [&](WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            if (message == WM_DESTROY) {
                postQuitMessage(0);
            }
            return message == kAdd ? static_cast<std::intptr_t>(wParam) + lParam
                                   : defaultWindowProcedure(window, message, wParam, lParam);
        });
    WindowHandle peerWindow = findWindow(peerClass.c_str(), peerName.c_str());
    auto go = Event::openNamed(goName);
    if (own == 0 || peerWindow == 0 || !go || go->wait(kPeerWaitMs) != WaitResult::Signalled) {
        return kFailed;
    }
    auto answer = sendMessage(peerWindow, kAdd, 7, 1);
    runLoop();
    return answer == std::optional<std::intptr_t>(8) ? kDone : kWrongAnswer;
}

// send-at-exit <class> <name>: sends kAdd(1, 1) to that window now, and kAdd(40, 2) from a static
// destructor, which runs at exit after this thread's own clean-up, as a library's unload does.
int sendAtExit(const std::string& className, const std::string& windowName) {
    struct SendAtExit {
        WindowHandle target;
        ~SendAtExit() { sendMessage(target, kAdd, 40, 2); }
    };
    static SendAtExit atExit{findWindow(className.c_str(), windowName.c_str())};
    return sendMessage(atExit.target, kAdd, 1, 1) == std::optional<std::intptr_t>(2) ? kDone : kWrongAnswer;
}

bool isDevNull(int fd) {
    struct stat info {};
    struct stat null {};
    return ::fstat(fd, &info) == 0 && ::stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev &&
           S_ISCHR(info.st_mode);
}

// report <file>: writes what a started helper must look like: its own session, /dev/null streams, the
// open descriptors, whether SIGUSR1 is blocked.
int report(const std::string& path) {
    std::string text = "session=" + std::to_string(::getsid(0) == ::getpid() ? 1 : 0);
    text += " null=" + std::to_string(isDevNull(0) && isDevNull(1) && isDevNull(2) ? 1 : 0);
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    text += " blocked=" + std::to_string(sigismember(&mask, SIGUSR1));
    text += " fds=";
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return kFailed;
    }
    int listing = ::dirfd(dir);
    std::vector<int> fds;
    while (const dirent* entry = ::readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd != listing) {
            fds.push_back(fd);
        }
    }
    ::closedir(dir);
    for (int fd : fds) {
        text += std::to_string(fd) + ",";
    }
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return kFailed;
    }
    std::fputs(text.c_str(), out);
    std::fclose(out);
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string role = args.empty() ? "" : args[0];
    if (role == "block-attach" && args.size() == 4) {
        return blockAttach(args[1], std::stoul(args[2]), std::stoi(args[3]));
    }
    if (role == "event-set" && args.size() == 2) {
        return eventSet(args[1]);
    }
    if (role == "event-wait" && args.size() == 4) {
        return eventWait(args[1], args[2], std::stoi(args[3]));
    }
    if (role == "serve" && args.size() == 3) {
        return serve(args[1], args[2]);
    }
    if (role == "mutual" && args.size() == 6) {
        return mutual(args[1], args[2], args[3], args[4], args[5]);
    }
    if (role == "send-at-exit" && args.size() == 3) {
        return sendAtExit(args[1], args[2]);
    }
    if (role == "report" && args.size() == 2) {
        return report(args[1]);
    }
    std::fprintf(stderr, "ipc_peer: unknown role\n");
    return kFailed;
}
