/*
 * Runs a job once per band on a fixed set of worker threads plus the caller. run publishes the job
 * and bumps a run counter under the lock. Each worker takes each run once and counts down the
 * unfinished bands, and run waits for that count to reach zero.
 */
#include "band_workers.h"

namespace optiportgst {

BandWorkers::BandWorkers(std::size_t threads) {
    for (std::size_t band = 1; band <= threads; ++band) {
        threads_.emplace_back([this, band] { work(band); });
    }
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void BandWorkers::run(const std::function<void(std::size_t)>& job) {
    {
        std::lock_guard guard(lock_);
        job_ = &job;
        unfinished_ = threads_.size();
        ++run_;
    }
    started_.notify_all();
    job(0);
    std::unique_lock guard(lock_);
    finished_.wait(guard, [this] { return unfinished_ == 0; });
    job_ = nullptr;
}

void BandWorkers::work(std::size_t band) {
    std::uint64_t done = 0;
    std::unique_lock guard(lock_);
    while (true) {
        // Comparing against the last run taken keeps a spurious wake from repeating a run.
        started_.wait(guard, [&] { return stopping_ || run_ != done; });
        if (stopping_) {
            return;
        }
        done = run_;
        const std::function<void(std::size_t)>& job = *job_;
        guard.unlock();
        job(band);
        guard.lock();
        if (--unfinished_ == 0) {
            finished_.notify_one();
        }
    }
}

}  // namespace optiportgst
