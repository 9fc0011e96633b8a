#include "framering/frame_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace framering {
namespace {

// Not a multiple of the 2 MiB the buffers are sized in, so the frame's last bytes are checked as well.
constexpr std::size_t kFrameBytes = 1280 * 1024 * 3 + 5;

// The stream's side: the whole frame written with one value, as a conversion writes every byte.
HeldFrame landFrame(FrameRing& ring, std::uint8_t value) {
    std::memset(ring.landing(), value, ring.frameBytes());
    return ring.takeLanded();
}

// Whether every byte of the frame is `value`: the frame as it landed, neither torn nor overwritten.
bool isWhole(const HeldFrame& frame, std::size_t bytes, std::uint8_t value) {
    return std::all_of(frame.data(), frame.data() + bytes,
                       [value](std::uint8_t byte) { return byte == value; });
}

TEST(FrameRing, HeldFramesKeepTheirBytesWhileLaterFramesLand) {
    auto ring = FrameRing::make(4, kFrameBytes);
    std::uint8_t* const landing = ring->landing();
    HeldFrame first = landFrame(*ring, 1);
    HeldFrame second = landFrame(*ring, 2);
    ASSERT_TRUE(first && second);
    // The third slot cycles: each frame is taken and given back while the first two stay held.
    for (std::uint8_t value = 3; value < 40; ++value) {
        HeldFrame passing = landFrame(*ring, value);
        ASSERT_TRUE(passing) << int{value};
        EXPECT_TRUE(isWhole(passing, kFrameBytes, value));
    }
    EXPECT_EQ(ring->landing(), landing) << "the stream's destination never moves";
    EXPECT_TRUE(isWhole(first, kFrameBytes, 1));
    EXPECT_TRUE(isWhole(second, kFrameBytes, 2));
    EXPECT_NE(first.data(), landing);
    EXPECT_EQ(ring->dropped(), 0u);
    EXPECT_EQ(ring->held(), 2u);
}

TEST(FrameRing, WithEverySlotHeldFramesAreDroppedAndCountedUntilOneIsGivenBack) {
    auto ring = FrameRing::make(3, kFrameBytes);
    HeldFrame first = landFrame(*ring, 1);
    HeldFrame second = landFrame(*ring, 2);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(landFrame(*ring, 3));
    EXPECT_FALSE(landFrame(*ring, 4));
    EXPECT_EQ(ring->dropped(), 2u);
    EXPECT_TRUE(isWhole(first, kFrameBytes, 1));
    EXPECT_TRUE(isWhole(second, kFrameBytes, 2));

    first.release();
    EXPECT_FALSE(first);
    HeldFrame next = landFrame(*ring, 5);
    ASSERT_TRUE(next);
    EXPECT_TRUE(isWhole(next, kFrameBytes, 5));
    EXPECT_TRUE(isWhole(second, kFrameBytes, 2));
}

TEST(FrameRing, FramesGivenBackInAnyOrderReturnToTheRing) {
    auto ring = FrameRing::make(5, kFrameBytes);
    std::vector<HeldFrame> held;
    for (std::uint8_t value = 1; value <= 4; ++value) {
        held.push_back(landFrame(*ring, value));
        ASSERT_TRUE(held.back());
    }
    EXPECT_EQ(ring->held(), 4u);
    for (const std::size_t index : {2u, 0u, 3u, 1u}) {
        held[index].release();
    }
    EXPECT_EQ(ring->held(), 0u);
    // Every slot serves again, and a moved-from frame gives nothing back twice.
    for (std::uint8_t value = 10; value < 14; ++value) {
        HeldFrame frame = landFrame(*ring, value);
        held.push_back(std::move(frame));
        ASSERT_TRUE(held.back());
        EXPECT_FALSE(frame);  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
    }
    EXPECT_EQ(ring->held(), 4u);
    EXPECT_EQ(ring->dropped(), 0u);
}

TEST(FrameRing, AHeldFrameOutlivesEveryOtherOwnerOfItsRing) {
    auto ring = FrameRing::make(2, kFrameBytes);
    HeldFrame kept = landFrame(*ring, 7);
    ring.reset();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(isWhole(kept, kFrameBytes, 7));
    kept.data()[0] = 8;  // the holder's to change
    kept.release();      // frees the ring: no owner is left
}

// A stream thread writes numbered frames as fast as it can while consumers on three threads take them
// from a short queue, hold each a little and check it byte for byte; frames finding the queue full are
// given back at once. Under ThreadSanitizer this also checks the ring's own locking.
TEST(FrameRing, ConsumersOnOtherThreadsNeverSeeATornFrame) {
    constexpr std::size_t kBytes = 256 * 1024;
    constexpr int kFrames = 600;
    auto ring = FrameRing::make(4, kBytes);
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<std::pair<std::uint8_t, HeldFrame>> queue;
    bool streamEnded = false;
    std::atomic<int> checked{0};
    std::atomic<int> torn{0};

    std::vector<std::thread> consumers;
    for (int i = 0; i < 3; ++i) {
        consumers.emplace_back([&] {
            for (;;) {
                std::unique_lock guard(lock);
                arrived.wait(guard, [&] { return streamEnded || !queue.empty(); });
                if (queue.empty()) {
                    return;
                }
                auto [value, frame] = std::move(queue.front());
                queue.pop_front();
                guard.unlock();
                std::this_thread::yield();
                if (!isWhole(frame, kBytes, value)) {
                    ++torn;
                }
                ++checked;
            }
        });
    }
    int handedOut = 0;
    for (int number = 0; number < kFrames; ++number) {
        const auto value = static_cast<std::uint8_t>(number);
        HeldFrame frame = landFrame(*ring, value);
        if (!frame) {
            continue;  // every slot held: dropped
        }
        std::lock_guard guard(lock);
        if (queue.size() < 2) {
            queue.emplace_back(value, std::move(frame));
            ++handedOut;
            arrived.notify_one();
        }
    }
    {
        std::lock_guard guard(lock);
        streamEnded = true;
    }
    arrived.notify_all();
    for (std::thread& consumer : consumers) {
        consumer.join();
    }
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(checked.load(), handedOut);
    EXPECT_GT(handedOut, 0);
    EXPECT_EQ(ring->held(), 0u);
}

}  // namespace
}  // namespace framering
