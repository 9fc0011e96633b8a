// A job split into bands, run on a few threads of its own and on the caller's: the element turns each
// frame right side up this way on its streaming thread, so that a copy takes a fraction of a frame's
// time even when the camera delivers as fast as the machine converts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace optiportgst {

class BandWorkers {
public:
    // `threads` threads besides the caller's (0: the caller does every band).
    explicit BandWorkers(std::size_t threads);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // The number of bands a run calls the job for: the threads and the caller.
    std::size_t bands() const { return threads_.size() + 1; }
    // Calls job(band) once for every band from 0 to bands() - 1, band 0 on the calling thread, and
    // returns when every band is done. One run at a time.
    void run(const std::function<void(std::size_t band)>& job);

private:
    void work(std::size_t band);

    std::mutex lock_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::uint64_t run_ = 0;       // counts the runs, so that each thread takes each run once
    std::size_t unfinished_ = 0;  // bands of the current run on the threads not done yet
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace optiportgst
