// An application for the cross-process tests: it loads liblinkwell.so at start like any application,
// runs N message windows on a window thread of its own (each counting the device-change messages it
// gets) and obeys commands read line by line from standard input:
//   counts | register I | deregister I | pnp VALUE | pnpstop | pnp0 | calls | list | init NAME | exit
// It answers each command with one line; at start it prints "ready <pid> <window handles…>".
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "linkwell/linkwell.h"
#include "platform/ipc/message_window.h"

namespace {

// Private message whose window procedure posts the quit that ends the window thread's message
// loop.
constexpr std::uint32_t kQuitLoop = platform::WM_USER + 1;

// Arguments of the latest change-function call, reported by the "calls" command. second and third
// start at 99 so a value never set shows.
struct ChangeCalls {
    std::atomic<int> count{0};
    std::atomic<std::uint32_t> code{0};
    std::atomic<std::uint32_t> second{99};
    std::atomic<std::uint32_t> third{99};
    std::atomic<std::uintptr_t> user{0};
    // True when the call ran on neither the main thread nor the window thread, so on a thread the
    // library runs.
    std::atomic<bool> onOwnThread{false};
};

ChangeCalls calls;
std::thread::id mainThread;
std::thread::id windowThread;

// Records every argument and the calling thread, then counts the call; code is read through the
// pointer the library passes.
int32_t changeFunction(uint32_t* code, uint32_t second, uint32_t third, uintptr_t user) {
    calls.code = *code;
    calls.second = second;
    calls.third = third;
    calls.user = user;
    auto self = std::this_thread::get_id();
    calls.onOwnThread = self != mainThread && self != windowThread;
    ++calls.count;
    return 0;
}

// A change function that stops its own notification thread on its first call.
int32_t stoppingChangeFunction(uint32_t* code, uint32_t second, uint32_t third, uintptr_t user) {
    // Records the call first, so "calls" shows it, then stops the notification thread from inside
    // that thread's own callback.
    changeFunction(code, second, third, user);
    PNPFunctionThreadStop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a missing or non-numeric argument, which means no windows and no window
    // thread.
    const int windowCount = argc > 1 ? std::atoi(argv[1]) : 0;
    mainThread = std::this_thread::get_id();
    std::vector<LinkwellWindow> windows(static_cast<std::size_t>(windowCount));
    std::vector<std::atomic<int>> changes(static_cast<std::size_t>(windowCount));
    // Main waits on this until every window exists; with no windows there is nothing to wait for.
    std::atomic<bool> ready{windowCount == 0};
    std::thread loop;
    if (windowCount > 0) {
        // The windows are created on the thread that then runs the message loop, so their
        // procedures run there and count device-change messages.
        loop = std::thread([&] {
            windowThread = std::this_thread::get_id();
            for (int i = 0; i < windowCount; ++i) {
                // References into changes stay valid because the vector is never resized after
                // this point.
                auto& counter = changes[static_cast<std::size_t>(i)];
                windows[static_cast<std::size_t>(i)] =
                    platform::createWindow("CTestView", "test",
                                           [&counter](platform::WindowHandle w, std::uint32_t m,
                                                      std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
                                               if (m == LINKWELL_WM_DEVICE_CHANGE) {
                                                   ++counter;
                                               } else if (m == kQuitLoop) {
                                                   platform::postQuitMessage(0);
                                               }
                                               return platform::defaultWindowProcedure(w, m, wp, lp);
                                           });
            }
            ready = true;
            platform::Message message;
            while (platform::getMessage(message) == platform::Fetch::Message) {
                platform::dispatchMessage(message);
            }
        });
        while (!ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The test reads this line to learn the process id and the window handles, in index order.
    std::printf("ready %d", static_cast<int>(::getpid()));
    for (auto window : windows) {
        std::printf(" %u", window);
    }
    std::printf("\n");
    // Standard output goes to a pipe, so each answer is flushed or the test would wait on buffered
    // text.
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        long argument = 0;
        // A command without a number leaves argument at 0, so "register" alone means window 0.
        words >> argument;
        auto window = [&] { return windows.at(static_cast<std::size_t>(argument)); };
        if (command == "counts") {
            std::printf("counts");
            for (auto& count : changes) {
                std::printf(" %d", count.load());
            }
            std::printf("\n");
        } else if (command == "register") {
            std::printf("ok %d\n", USBRegisterClient(window()));
        } else if (command == "deregister") {
            std::printf("ok %d\n", USBDeRegisterClient(window()));
        } else if (command == "pnp") {
            std::printf("ok %d\n", USBRegisterPNPFunction(changeFunction, static_cast<uintptr_t>(argument)));
        } else if (command == "pnpstop") {
            std::printf("ok %d\n", USBRegisterPNPFunction(stoppingChangeFunction, 5));
        } else if (command == "pnp0") {
            std::printf("ok %d\n", USBRegisterPNPFunction(nullptr, 0));
        } else if (command == "calls") {
            // Fields in order: count, code, second, third, user, and 1 when the call ran on a
            // library thread; for example "calls 1 3 0 0 9 1".
            std::printf("calls %d %u %u %u %lu %d\n", calls.count.load(), calls.code.load(),
                        calls.second.load(), calls.third.load(),
                        static_cast<unsigned long>(calls.user.load()), calls.onOwnThread ? 1 : 0);
        } else if (command == "list") {
            LinkwellDeviceList list{};
            std::fflush(stdout);
            USBGetSuppDeviceList(&list);  // its enumeration lines go to standard output first
            std::printf("listed %u\n", list.uCount);
        } else if (command == "init") {
            // The name is everything after the first space. With no space, find gives npos, npos +
            // 1 wraps to 0, and the whole line is taken.
            std::string name = line.substr(line.find(' ') + 1);
            std::printf("init %u\n", USBInitDevice(name.c_str()));
        } else if (command == "exit") {
            break;
        } else {
            std::printf("unknown %s\n", command.c_str());
        }
        std::fflush(stdout);
    }
    if (loop.joinable()) {
        // The loop runs only when windows exist, so windows[0] is there; its procedure posts the
        // quit, and join waits for the loop to end.
        platform::postMessage(windows[0], kQuitLoop, 0, 0);
        loop.join();
    }
    return 0;
}
