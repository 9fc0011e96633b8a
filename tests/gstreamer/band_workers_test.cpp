// A job split into bands across the workers' threads and the caller's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "band_workers.h"

namespace {

TEST(BandWorkers, EveryRunCallsEachBandOnceAndReturnsWhenAllAreDone) {
    for (std::size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        optiportgst::BandWorkers workers(threads);
        ASSERT_EQ(workers.bands(), threads + 1);
        std::vector<std::atomic<int>> calls(workers.bands());
        for (int run = 1; run <= 200; ++run) {
            workers.run([&](std::size_t band) {
                // The slow band is not the caller's: run must still wait for it.
                if (band == workers.bands() - 1 && run % 50 == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                ++calls[band];
            });
            for (std::size_t band = 0; band < workers.bands(); ++band) {
                ASSERT_EQ(calls[band].load(), run) << "band " << band;
            }
        }
    }
}

TEST(BandWorkers, TheCallerDoesBandZero) {
    optiportgst::BandWorkers workers(2);
    std::vector<std::thread::id> threadOf(workers.bands());
    workers.run([&](std::size_t band) { threadOf[band] = std::this_thread::get_id(); });
    EXPECT_EQ(threadOf[0], std::this_thread::get_id());
    EXPECT_NE(threadOf[1], std::this_thread::get_id());
    EXPECT_NE(threadOf[1], threadOf[2]);
}

}  // namespace
