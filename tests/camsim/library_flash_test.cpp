// The simulated flash driven by Linkwell's own flash transfer: what the library reads is what the model
// describes, what it writes comes back, and the faults reach it as the library expects them.
#include <gtest/gtest.h>

#include "camsim/flash_content.h"
#include "camsim/simulator.h"
#include "camsim_requests.h"
#include "device_table.h"
#include "linkwell/linkwell.h"

namespace camsim {
namespace {

using test::Bytes;

class LibraryFlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loaded.model) << loaded.error;
        camera = &simulator.plug(*loaded.model);
        testing::internal::CaptureStdout();  // enumeration names every device it opens
        int found = linkwell::enumerateDevices();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(found, 1);
    }

    Bytes read(std::uint32_t block, std::uint32_t size) {
        Bytes buffer(size);
        return ReadDataFromFlash(0, block, size, buffer.data()) != 0 ? buffer : Bytes{};
    }

    test::TempDir dir;
    testsupport::ScopedEnv devices{"LINKWELL_DEVICE_DIR", dir.path()};
    testsupport::ScopedEnv noPauses{"LINKWELL_PAUSE_SCALE", "0"};
    Simulator simulator{dir.path()};
    ModelResult loaded = loadModelFile(CAMSIM_MODEL_DIR "/colour-lc500.json");
    SimulatedCamera* camera = nullptr;
};

TEST_F(LibraryFlashTest, ReadsTheRecordAndPresetsOfTheModel) {
    CameraDataRecord record = cameraDataRecord(*loaded.model);
    const auto* recordBytes = reinterpret_cast<const std::uint8_t*>(&record);
    EXPECT_EQ(read(0, sizeof(record)), Bytes(recordBytes, recordBytes + sizeof(record)));
    EXPECT_EQ(read(1, sizeof(SaveDataExtended)), saveDataBlock(*loaded.model));
}

// The largest transfer, written twice with data whose bits differ: the second one only reads back
// whole when the erase before it really set every bit again.
TEST_F(LibraryFlashTest, TheLargestTransferIsWrittenOverAndReadBackWhole) {
    for (std::uint8_t seed : {std::uint8_t{0x55}, std::uint8_t{0xAA}}) {
        Bytes data(16834);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<std::uint8_t>(seed ^ i);
        }
        ASSERT_EQ(WriteDataToFlash(0, 2, static_cast<std::uint32_t>(data.size()), data.data()), 1);
        EXPECT_EQ(read(2, static_cast<std::uint32_t>(data.size())), data);
    }
    Bytes block = camera->flashBlock(2);
    EXPECT_EQ(Bytes(block.begin() + 16834, block.end()), Bytes(kFlashBlockSize - 16834, kErasedFlashByte));
}

TEST_F(LibraryFlashTest, EraseFaultsDecideTheWrite) {
    Bytes presets = camera->flashBlock(1);
    Bytes data(202, 0x12);
    camera->failNextErase();
    EXPECT_EQ(WriteDataToFlash(0, 1, 202, data.data()), 0);
    EXPECT_EQ(camera->flashBlock(1), presets);

    camera->holdNextEraseBusy(5);
    EXPECT_EQ(WriteDataToFlash(0, 1, 202, data.data()), 1);
    EXPECT_EQ(read(1, 202), data);

    camera->holdNextEraseBusy(1 << 30);
    EXPECT_EQ(WriteDataToFlash(0, 1, 202, data.data()), 0) << "the library gives up polling";
}

TEST_F(LibraryFlashTest, AReadThatBreaksOffFails) {
    camera->failRequestsAfter(9, 1);
    Bytes buffer(2016, 0xEE);
    EXPECT_EQ(ReadDataFromFlash(0, 0, 2016, buffer.data()), 0);
    EXPECT_EQ(buffer, Bytes(2016, 0xEE));
    EXPECT_EQ(read(0, 2016).size(), 2016u) << "the next read is served again";
}

}  // namespace
}  // namespace camsim
