// A message window on a thread of its own that counts the messages it gets, by message number and
// lParam: the application window of tests that watch what a library announces.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace testsupport {

class CountingWindow {
public:
    CountingWindow();
    // Ends the window's thread; messages still on their way are not counted.
    ~CountingWindow();
    CountingWindow(const CountingWindow&) = delete;
    CountingWindow& operator=(const CountingWindow&) = delete;

    std::uint32_t handle() const { return handle_.load(); }
    // How many messages of that number arrived, whatever their lParam.
    int count(std::uint32_t message) const;
    // How many of that number arrived with that lParam.
    int count(std::uint32_t message, std::intptr_t lParam) const;

private:
    std::atomic<std::uint32_t> handle_{0};
    mutable std::mutex lock_;
    std::map<std::pair<std::uint32_t, std::intptr_t>, int> counts_;
    std::thread thread_;
};

}  // namespace testsupport
