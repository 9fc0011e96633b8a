// Flash reads and writes against a small flash camera served by the test: exchange counts, packet
// bytes, chunking, the erase poll and the failures.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "device_table.h"
#include "flash.h"
#include "linkwell/linkwell.h"
#include "test_support.h"

namespace {

using testsupport::Answer;
using testsupport::concat;
using testsupport::FakeDevice;
using testsupport::Frame;
using testsupport::le32;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Frame codes that tell a command write from a reply read; the camera below answers each read
// according to the last write it saw.
constexpr std::uint32_t kWrite = 0x222050;
constexpr std::uint32_t kRead = 0x22204C;

// Three 16 KiB + 64 blocks; the status poll answers `busyPolls` times with 0x80 before it reports the
// erase done (or 0x20 when `eraseFails`); the exchange numbered `failAt` (1-based) fails.
class FlashCamera {
public:
    std::array<Bytes, 3> blocks;
    std::atomic<int> busyPolls{0};
    std::atomic<bool> eraseFails{false};
    std::atomic<int> failAt{0};

    // Each of the three blocks gets 16896 bytes of (i * 7 + b) truncated to a byte, so every block
    // and offset holds a known, differing value; for example block 1, byte 2 holds 15.
    FlashCamera() {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            blocks[b].resize(16896);
            for (std::size_t i = 0; i < blocks[b].size(); ++i) {
                blocks[b][i] = static_cast<std::uint8_t>(i * 7 + b);
            }
        }
    }

    // Serves one exchange. A write decodes its data bytes as block d[0] and operation d[1]: 1
    // erases the block to 0xFF, and 2 copies d[4] bytes from d[5] to the big-endian offset
    // d[2..3]. For example, {1, 2, 0, 51, 51, …} stores 51 bytes at offset 51 of block 1. A read
    // always answers 64 bytes: operation 3 copies 64 bytes from the offset, and operation 0 is the
    // erase status.
    Answer answer(const Frame& frame) {
        std::lock_guard guard(lock_);
        Answer a;
        // The count rises before the check, so the first exchange is number 1 and a failAt of 0
        // never fails; a failed exchange returns result 0 and no bytes.
        if (++exchanges_ == failAt) {
            a.result = 0;
            return a;
        }
        if (frame.code == kWrite) {
            last_ = frame.input;
            // Skips the 8-byte pipe header (two little-endian words) to reach the command's data
            // bytes.
            const std::uint8_t* d = frame.input.data() + 8;
            if (d[1] == 1) {
                std::fill(blocks[d[0]].begin(), blocks[d[0]].end(), 0xFF);
            } else if (d[1] == 2) {
                unsigned offset = unsigned(d[2]) << 8 | d[3];
                std::copy(d + 5, d + 5 + d[4], blocks[d[0]].begin() + offset);
            }
        } else if (frame.code == kRead) {
            a.bytes.assign(64, 0);
            const std::uint8_t* d = last_.data() + 8;
            if (d[1] == 3) {
                unsigned offset = unsigned(d[2]) << 8 | d[3];
                std::copy_n(blocks[d[0]].begin() + offset, 64, a.bytes.begin());
            } else if (d[1] == 0) {
                // The post-decrement answers 0x80 exactly busyPolls times; with 3, the fourth poll
                // sees the block number, so the writer makes 4 polls.
                a.bytes[1] = busyPolls-- > 0 ? 0x80 : eraseFails ? 0x20 : d[0];
            }
        }
        return a;
    }

private:
    // Held for the whole of answer, so the exchange count, last_ and the blocks change together
    // per frame.
    std::mutex lock_;
    int exchanges_ = 0;
    // Input of the latest command write; a read frame carries no command, so it is answered from
    // this.
    Bytes last_;
};

// Members build in declaration order: the directory, then the device-directory variable, then the
// camera model that the device's handler lambda calls into.
class Flash : public testing::Test {
protected:
    TempDir dir;
    ScopedEnv devices{"LINKWELL_DEVICE_DIR", dir.path()};
    FlashCamera flash;
    FakeDevice camera{dir.file("cam-0001"), [this](const Frame& frame) { return flash.answer(frame); }};

    void SetUp() override {
        // Enumeration prints to standard output; capturing it keeps the test output quiet. The
        // device in dir must be the only one found.
        testing::internal::CaptureStdout();
        ASSERT_EQ(linkwell::enumerateDevices(), 1);
        testing::internal::GetCapturedStdout();
    }

    // Data bytes (after the pipe header) of every command write, in order.
    std::vector<Bytes> commandsSent() const {
        std::vector<Bytes> commands;
        for (const Frame& frame : camera.frames()) {
            if (frame.code == kWrite) {
                commands.emplace_back(frame.input.begin() + 8, frame.input.end());
            }
        }
        return commands;
    }
    std::size_t count(std::uint32_t code) const {
        auto frames = camera.frames();
        return static_cast<std::size_t>(
            std::count_if(frames.begin(), frames.end(), [code](const Frame& f) { return f.code == code; }));
    }
};

// 2016 bytes at 64 per read take 32 reads, each preceded by its own command, the last at offset
// 0x7C0 = 1984. Only its first 32 bytes land in the buffer; the 32 spare bytes must stay 0xEE.
TEST_F(Flash, ReadOf2016BytesIs32ExchangesAndDelivers2016) {
    std::vector<std::uint8_t> buffer(2016 + 32, 0xEE);
    ASSERT_EQ(ReadDataFromFlash(0, 0, 2016, buffer.data()), 1);
    EXPECT_EQ(count(kRead), 32u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 2016, flash.blocks[0].begin()));
    EXPECT_EQ(buffer[2016], 0xEE) << "nothing beyond the size is written";

    auto commands = commandsSent();
    ASSERT_EQ(commands.size(), 32u);
    EXPECT_EQ(commands[0], (Bytes{0, 3, 0, 0, 64, 0, 0, 0}));
    EXPECT_EQ(commands[31], (Bytes{0, 3, 0x07, 0xC0, 64, 0, 0, 0}));
    auto first = camera.frames()[0];
    EXPECT_EQ(first.input, concat({le32(0), le32(8), {0, 3, 0, 0, 64, 0, 0, 0}}));
}

// Data packets carry at most 51 bytes (8 header + 5 command + 51 = 64). 102 = 2 × 51, so after
// erase, poll command and poll read come two full packets and a length-0 packet at offset 102.
TEST_F(Flash, WriteOf102BytesIsTwoFullPacketsAndAnEmptyLastOne) {
    Bytes data(102);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(200 - i);
    }
    ASSERT_EQ(WriteDataToFlash(0, 1, 102, data.data()), 1);

    auto frames = camera.frames();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0].input, concat({le32(0), le32(8), {1, 1, 0, 0, 0, 0, 0, 0}})) << "erase";
    EXPECT_EQ(frames[1].input, concat({le32(0), le32(8), {1, 0, 0, 0, 0, 0, 0, 0}})) << "status poll";
    EXPECT_EQ(frames[2].code, kRead);
    Bytes firstChunk = concat({le32(0), le32(56), {1, 2, 0, 0, 51}, Bytes(data.begin(), data.begin() + 51)});
    EXPECT_EQ(frames[3].input, firstChunk);
    EXPECT_EQ(frames[3].input.size(), 64u);
    EXPECT_EQ(frames[4].input,
              concat({le32(0), le32(56), {1, 2, 0, 51, 51}, Bytes(data.begin() + 51, data.end())}));
    EXPECT_EQ(frames[5].input, concat({le32(0), le32(5), {1, 2, 0, 102, 0}}));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), flash.blocks[1].begin()));
    EXPECT_EQ(flash.blocks[1][102], 0xFF);
}

// 202 = 3 × 51 + 49, so the fourth packet starts at 153 with 49 bytes, and no empty packet
// follows.
TEST_F(Flash, WriteOfTheLargerPresetBlockEndsWithA49BytePacket) {
    Bytes data(202, 0x5A);
    ASSERT_EQ(WriteDataToFlash(0, 1, 202, data.data()), 1);
    auto commands = commandsSent();
    ASSERT_EQ(commands.size(), 2u + 4u);
    EXPECT_EQ(commands.back().size(), 5u + 49u);
    EXPECT_EQ(commands.back()[3], 153);
    EXPECT_EQ(commands.back()[4], 49);
}

// Blocks run 0 to 2 and hold at most 16834 bytes; size 0, a null buffer and device 8 are refused
// too.
TEST_F(Flash, SizeLimitsAndArguments) {
    Bytes data(16835, 1);
    EXPECT_EQ(WriteDataToFlash(0, 2, 16835, data.data()), 0);
    EXPECT_EQ(ReadDataFromFlash(0, 2, 16835, data.data()), 0);
    EXPECT_EQ(ReadDataFromFlash(0, 3, 64, data.data()), 0);
    EXPECT_EQ(WriteDataToFlash(0, 3, 64, data.data()), 0);
    EXPECT_EQ(ReadDataFromFlash(0, 0, 0, data.data()), 0);
    EXPECT_EQ(WriteDataToFlash(0, 0, 0, data.data()), 0);
    EXPECT_EQ(ReadDataFromFlash(0, 0, 64, nullptr), 0);
    EXPECT_EQ(WriteDataToFlash(0, 0, 64, nullptr), 0);
    EXPECT_EQ(ReadDataFromFlash(8, 0, 64, data.data()), 0);
    EXPECT_TRUE(camera.frames().empty()) << "refused transfers send nothing";

    ASSERT_EQ(WriteDataToFlash(0, 2, 16834, data.data()), 1);
    auto commands = commandsSent();
    // 16834 = 330 × 51 + 4: erase, poll, 330 full packets and a last one of 4 bytes at 16830 =
    // 0x41BE.
    EXPECT_EQ(commands.size(), 2u + 330u + 1u);
    EXPECT_EQ(commands.back(), (Bytes{2, 2, 0x41, 0xBE, 4, 1, 1, 1, 1}));

    Bytes back(16834);
    ASSERT_EQ(ReadDataFromFlash(0, 2, 16834, back.data()), 1);
    EXPECT_EQ(back, Bytes(data.begin(), data.begin() + 16834));
}

// The status poll answers 0x20, so the write returns 0 before any operation-2 packet.
TEST_F(Flash, EraseFailureSendsNoDataPacket) {
    flash.eraseFails = true;
    Bytes data(10, 3);
    EXPECT_EQ(WriteDataToFlash(0, 1, 10, data.data()), 0);
    for (const Bytes& command : commandsSent()) {
        EXPECT_NE(command[1], 2) << "a data packet after a failed erase";
    }
}

TEST_F(Flash, EraseIsPolledUntilTheBlockNumberComesBack) {
    flash.busyPolls = 3;
    Bytes data(10, 3);
    ASSERT_EQ(WriteDataToFlash(0, 2, 10, data.data()), 1);
    auto commands = commandsSent();
    auto polls = std::count_if(commands.begin(), commands.end(), [](const Bytes& c) { return c[1] == 0; });
    EXPECT_EQ(polls, 4);
}

TEST_F(Flash, EraseThatNeverCompletesFailsAfterTheBound) {
    // So many busy answers that only the writer's own poll limit ends the wait.
    flash.busyPolls = 1 << 30;
    Bytes data(10, 3);
    EXPECT_EQ(WriteDataToFlash(0, 1, 10, data.data()), 0);
    auto commands = commandsSent();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const Bytes& c) { return c[1] == 0; }),
              linkwell::kMaxErasePolls);
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const Bytes& c) { return c[1] == 2; }), 0);
}

// A failure at any exchange ends the transfer at once with 0; a read hands over nothing.
TEST_F(Flash, FailedExchangeEndsTheTransfer) {
    for (int failAt : {1, 2, 9, 64}) {
        // The camera counts exchanges over the whole test, so failAt is offset by the frames
        // already seen to count from this transfer's first exchange.
        flash.failAt = static_cast<int>(camera.frames().size()) + failAt;
        std::size_t before = camera.frames().size();
        Bytes buffer(2016, 0xEE);
        // 64 is the last reply of the 32 command/read pairs; even then the buffer must stay
        // untouched.
        EXPECT_EQ(ReadDataFromFlash(0, 0, 2016, buffer.data()), 0) << failAt;
        EXPECT_EQ(camera.frames().size() - before, static_cast<std::size_t>(failAt))
            << "stops at the failure";
        EXPECT_EQ(buffer, Bytes(2016, 0xEE)) << failAt;
    }
    // For the 102-byte write: 1 is the erase, 3 the status read, and 4 to 6 the three data
    // packets.
    for (int failAt : {1, 3, 4, 5, 6}) {
        flash.failAt = static_cast<int>(camera.frames().size()) + failAt;
        std::size_t before = camera.frames().size();
        Bytes data(102, 9);
        EXPECT_EQ(WriteDataToFlash(0, 1, 102, data.data()), 0) << failAt;
        EXPECT_EQ(camera.frames().size() - before, static_cast<std::size_t>(failAt)) << failAt;
    }
}

}  // namespace
