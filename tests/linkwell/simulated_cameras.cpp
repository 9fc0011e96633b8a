/*
 * Turns the simulator's request log into what the tests compare, and gives the SimulatedCameras
 * fixture its setup. commandData keeps the data bytes of each command-write request, and
 * commandCodes, valueCommands and flashBlocksRead each filter those bytes. SetUp starts the
 * simulator on the device directory before attaching the process, and TearDown detaches the
 * process before destroying the simulator.
 */
#include "simulated_cameras.h"

#include <cstring>
#include <ostream>

#include "linkwell/linkwell.h"
#include "process_attach.h"

namespace linkwelltest {

namespace {

// The request code that marks a command write in the simulator's log.
constexpr std::uint32_t kWriteCommand = 0x222050;

// Data bytes (after the 8-byte pipe header) of each command write.
std::vector<std::vector<std::uint8_t>> commandData(const camsim::SimulatedCamera& camera) {
    std::vector<std::vector<std::uint8_t>> data;
    for (const auto& request : camera.requests()) {
        // Requiring at least 10 bytes leaves at least two data bytes, so callers can read data[1],
        // the command code, without a size check.
        if (request.code == kWriteCommand && request.input.size() >= 10) {
            data.emplace_back(request.input.begin() + 8, request.input.end());
        }
    }
    return data;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << "{" << unsigned(sent.command) << ", 0x" << std::hex << sent.identifier << std::dec << ", "
               << sent.value << "}";
}

std::vector<std::uint8_t> commandCodes(const camsim::SimulatedCamera& camera) {
    std::vector<std::uint8_t> codes;
    for (const auto& data : commandData(camera)) {
        codes.push_back(data[1]);
    }
    return codes;
}

std::vector<Sent> valueCommands(const camsim::SimulatedCamera& camera) {
    std::vector<Sent> sent;
    for (const auto& data : commandData(camera)) {
        // A value command has exactly 8 data bytes, with a big-endian identifier in bytes 2–3 and
        // value in bytes 4–5. For example, bytes 0x08 0x1C give identifier 0x81C.
        if ((data[1] == 8 || data[1] == 18 || data[1] == 28) && data.size() == 8) {
            sent.push_back({data[1], static_cast<std::uint32_t>(data[2] << 8 | data[3]),
                            static_cast<std::uint32_t>(data[4] << 8 | data[5])});
        }
    }
    return sent;
}

std::vector<int> flashBlocksRead(const camsim::SimulatedCamera& camera) {
    std::vector<int> blocks;
    for (const auto& data : commandData(camera)) {
        // Only reads whose bytes 2–3 are zero, the start of a block, are counted, with the block
        // number taken from data[0]. A read that continues a block at a nonzero offset adds
        // nothing.
        if (data[1] == 3 && data.size() >= 4 && data[2] == 0 && data[3] == 0) {
            blocks.push_back(data[0]);
        }
    }
    return blocks;
}

camsim::Model catalogueModel(const std::string& file) {
    auto result = camsim::loadModelFile(std::string(CAMSIM_MODEL_DIR) + "/" + file);
    // A load failure is reported, but an empty Model is returned so the test can go on to its
    // other checks.
    EXPECT_TRUE(result.model.has_value()) << result.error;
    return result.model.value_or(camsim::Model{});
}

camsim::Model modelFrom(const std::string& json) {
    auto result = camsim::parseModel(json, "test model");
    EXPECT_TRUE(result.model.has_value()) << result.error;
    return result.model.value_or(camsim::Model{});
}

void SimulatedCameras::SetUp() {
    simulator = std::make_unique<camsim::Simulator>(devices);
    std::string error;
    ASSERT_TRUE(linkwell::attachProcess({}, 1, &error)) << error;
}

void SimulatedCameras::TearDown() {
    linkwell::detachProcess();
    simulator.reset();
}

camsim::SimulatedCamera& SimulatedCameras::plug(const camsim::Model& model) {
    return simulator->plug(model);
}

std::vector<std::string> SimulatedCameras::listCameras() {
    LinkwellDeviceList list{};
    // The enumeration writes to standard output, which is captured and then discarded here.
    testing::internal::CaptureStdout();
    USBGetSuppDeviceList(&list);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < list.uCount; ++i) {
        // strnlen bounds the length to the buffer, so a name that fills szName without a
        // terminator is still copied correctly.
        names.emplace_back(list.Devices[i].szName,
                           strnlen(list.Devices[i].szName, sizeof(list.Devices[i].szName)));
    }
    return names;
}

}  // namespace linkwelltest
