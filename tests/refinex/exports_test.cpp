// librefinex.so as Orvista links it: exactly its two exports, processing off unless REFINEX_PROCESSING is
// 1, and a processed frame that keeps its size (the bytes after it are never touched).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refinex/refinex.h"
#include "test_support.h"

namespace {

// A frame of `bytes` samples followed by guard bytes that processing must not touch.
struct GuardedFrame {
    // The filler value 0x5A makes any write past the frame show up as a changed byte.
    static constexpr std::size_t kGuard = 16;
    std::vector<std::uint8_t> memory;
    std::size_t bytes;

    // `bytes` is read from `memory` after the move, which works because `memory` is declared
    // first. The resize then appends kGuard guard bytes.
    GuardedFrame(std::vector<std::uint8_t> samples) : memory(std::move(samples)), bytes(memory.size()) {
        memory.resize(bytes + kGuard, 0x5A);
    }
    // Copies only the sample part, so comparisons leave out the guard bytes.
    std::vector<std::uint8_t> samples() const {
        return {memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(bytes)};
    }
    bool guardIntact() const {
        for (std::size_t i = bytes; i < memory.size(); ++i) {
            if (memory[i] != 0x5A) {
                return false;
            }
        }
        return true;
    }
};

// Compares the whole set of defined dynamic symbols, so an extra export fails just as a missing
// one does.
TEST(RefinexExports, SharedLibraryExportsExactlyItsTwoCalls) {
    const std::set<std::string> expected = {"GetProcessingStatus", "ProcessFrame"};
    EXPECT_EQ(testsupport::definedDynamicSymbols(REFINEX_SHARED_LIBRARY), expected);
}

TEST(RefinexExports, ProcessingIsOffUnlessSwitchedOn) {
    // Any value other than exactly 1, including the empty one, keeps processing off. ProcessFrame
    // then returns 0 and the samples stay as they were.
    for (const char* value : {"", "0", "true"}) {
        testsupport::ScopedEnv off{REFINEX_PROCESSING_VARIABLE, value};
        EXPECT_EQ(GetProcessingStatus(), 0) << '"' << value << '"';
        GuardedFrame frame({50, 100, 150, 200});
        EXPECT_EQ(ProcessFrame(frame.memory.data(), 2, 2, 8, 0), 0);
        EXPECT_EQ(frame.samples(), (std::vector<std::uint8_t>{50, 100, 150, 200}));
    }
    testsupport::ScopedEnv on{REFINEX_PROCESSING_VARIABLE, "1"};
    EXPECT_EQ(GetProcessingStatus(), 1);
}

TEST(RefinexExports, ProcessesGreyAndColourFramesInPlaceKeepingTheirSize) {
    testsupport::ScopedEnv on{REFINEX_PROCESSING_VARIABLE, "1"};
    GuardedFrame grey({60, 80, 100, 60, 80, 100});  // 3 × 2 at 8 bits
    // Stretched over 60..100: 80 gives 20 × 255/40 = 127.5 → 128.
    EXPECT_EQ(ProcessFrame(grey.memory.data(), 3, 2, 8, 0), 1);
    EXPECT_EQ(grey.samples(), (std::vector<std::uint8_t>{0, 128, 255, 0, 128, 255}));
    EXPECT_TRUE(grey.guardIntact());

    GuardedFrame colour({10, 20, 30, 40, 50, 60});  // 2 × 1 at 24 bits
    // At 24 bits all six components scale by the one range 10..60, so 40 gives 30 × 255/50 = 153.
    EXPECT_EQ(ProcessFrame(colour.memory.data(), 2, 1, 24, 0), 1);
    EXPECT_EQ(colour.samples(), (std::vector<std::uint8_t>{0, 51, 102, 153, 204, 255}));
    EXPECT_TRUE(colour.guardIntact());
}

TEST(RefinexExports, ArgumentsThatAreNotAFrameLeaveItUntouched) {
    testsupport::ScopedEnv on{REFINEX_PROCESSING_VARIABLE, "1"};
    struct Case {
        const char* what;
        int32_t width, height, bits, reserved;
    };
    const std::vector<Case> cases = {
        {"zero width", 0, 2, 8, 0},
        {"negative height", 2, -2, 8, 0},
        {"16 bits", 2, 1, 16, 0},
        {"reserved not 0", 2, 2, 8, 1},
    };
    // Each case gets a fresh frame, so a sample changed by an earlier case cannot hide in a later
    // one.
    for (const Case& c : cases) {
        GuardedFrame frame({50, 100, 150, 200});
        EXPECT_EQ(ProcessFrame(frame.memory.data(), c.width, c.height, c.bits, c.reserved), 0) << c.what;
        EXPECT_EQ(frame.samples(), (std::vector<std::uint8_t>{50, 100, 150, 200})) << c.what;
    }
    // A null buffer with otherwise valid arguments also returns 0.
    EXPECT_EQ(ProcessFrame(nullptr, 2, 2, 8, 0), 0);
}

}  // namespace
