// A fixture for the library against simulated cameras served in the test process: a private runtime
// and device directory, the process attached to its own shared data (no helper process), and readers
// of the simulator's request log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "test_support.h"

namespace linkwelltest {

// A value command as the camera received it: command code (8, 18 or 28), identifier, value.
struct Sent {
    std::uint8_t command;
    std::uint32_t identifier;
    std::uint32_t value;
    bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& sent);

// Command codes of every command write, in order.
std::vector<std::uint8_t> commandCodes(const camsim::SimulatedCamera& camera);
// The value commands (codes 8, 18, 28) among them.
std::vector<Sent> valueCommands(const camsim::SimulatedCamera& camera);
// The flash blocks read, once per read that starts at offset 0.
std::vector<int> flashBlocksRead(const camsim::SimulatedCamera& camera);

camsim::Model catalogueModel(const std::string& file);
// A model from JSON text; fails the test when the text is not a valid model.
camsim::Model modelFrom(const std::string& json);

class SimulatedCameras : public testing::Test {
protected:
    testsupport::TempDir base;
    std::string devices = base.file("devices");
    testsupport::ScopedEnv runtimeEnv{"LINKWELL_RUNTIME_DIR", base.file("rt")};
    testsupport::ScopedEnv devicesEnv{"LINKWELL_DEVICE_DIR", devices};
    std::unique_ptr<camsim::Simulator> simulator;

    void SetUp() override;
    void TearDown() override;

    camsim::SimulatedCamera& plug(const camsim::Model& model);
    // USBGetSuppDeviceList: the names listed, in order (standard output of the enumeration swallowed).
    std::vector<std::string> listCameras();
};

}  // namespace linkwelltest
