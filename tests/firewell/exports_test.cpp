// libfirewell.so as the camera API front links it: exactly the backend's named exports, and each of them
// serving a configured camera through the C interface.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "firewell/firewell.h"
#include "firewell_models.h"
#include "test_support.h"

namespace {

// Compares whole sets, so an extra exported helper fails just as a missing entry point does.
TEST(FirewellExports, SharedLibraryExportsExactlyTheBackendsNames) {
    const std::set<std::string> expected = {"ControlLink",
                                            "DeRegisterClient",
                                            "DeviceSWReset",
                                            "Get1394NodeAddress",
                                            "GetSuppDeviceList",
                                            "InitDevice",
                                            "InvertQuadlet",
                                            "LiveVideoStart",
                                            "LiveVideoStartEx",
                                            "LiveVideoStop",
                                            "ReadDeviceParams",
                                            "ReadQuadletFromDevice",
                                            "RegisterClient",
                                            "WriteQuadletToDevice",
                                            "i1394_CaptureFrame",
                                            "i1394_GetCameraID",
                                            "i1394_RegisterPNPFunction",
                                            "i1394_VideoOnCallbackStart"};
    EXPECT_EQ(testsupport::definedDynamicSymbols(FIREWELL_SHARED_LIBRARY), expected);
}

// Points the runtime directory into a temporary folder and FIREWELL_CAMERAS at a written small
// model, before any library call. It then drives the calls in the order the front uses: register,
// list, link, init, registers, description, capture, live video, reset, deregister.
TEST(FirewellExports, ServeAConfiguredCameraEndToEnd) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv runtime{"LINKWELL_RUNTIME_DIR", dir.file("rt")};
    testsupport::ScopedEnv cameras{
        "FIREWELL_CAMERAS",
        firewell::test::writeModel(dir.path(), "small.json", firewell::test::smallModel())};
    EXPECT_EQ(RegisterClient(0), 1);
    EXPECT_EQ(i1394_RegisterPNPFunction(nullptr, 0), 1);

    FirewellDeviceList list{};
    GetSuppDeviceList(&list);
    ASSERT_EQ(list.uCount, 1u);
    // The camera handle passed to every later call is the address of its descriptor in the list,
    // whose text is the model name followed by " #1".
    const void* camera = list.Devices[0];
    EXPECT_STREQ(static_cast<const char*>(camera), "Test IIDC camera #1");
    EXPECT_EQ(ControlLink(camera), 1);
    const uint32_t base = InitDevice(camera);
    // The base InitDevice returns is used for every register address below and is also planted in
    // the description block.
    ASSERT_EQ(base, FIREWELL_REGISTER_BASE);
    const uint16_t node = Get1394NodeAddress(camera);
    EXPECT_EQ(node, 0xFFC1);

    // The front's register arithmetic: host values through InvertQuadlet both ways.
    EXPECT_EQ(InvertQuadlet(ReadQuadletFromDevice(node, 0xFFFF, base + 0x1E50, camera)), 5u);
    // Values cross the C interface byte-inverted, so both the written 9 and the read results go
    // through InvertQuadlet.
    EXPECT_EQ(WriteQuadletToDevice(InvertQuadlet(9), node, 0xFFFF, base + 0x1E50, camera), 1);
    EXPECT_EQ(InvertQuadlet(ReadQuadletFromDevice(node, 0xFFFF, base + 0x1E50, camera)), 9u);

    std::vector<uint8_t> description(FIREWELL_DESCRIPTION_SIZE, 0);
    // ReadDeviceParams reads the register base from offset 2352 of the block, as describe() does
    // in the description tests, so it must be written first.
    std::memcpy(description.data() + 2352, &base, 4);
    EXPECT_EQ(ReadDeviceParams(camera, description.data()), 1);
    EXPECT_EQ(description[4], 3);
    std::vector<uint8_t> id(FIREWELL_IDENTIFICATION_SIZE, 0);
    EXPECT_EQ(i1394_GetCameraID(camera, id.data()), 1);
    EXPECT_EQ(id[7], 0x05);

    // Sized for the current format, 32 x 16 at 24 output bits: 32 * 16 * 3 = 1536 bytes.
    std::vector<uint8_t> frame(32 * 16 * 3, 0);
    uint8_t* destinations[] = {frame.data()};
    CaptureParam capture{};
    capture.uFrames = 1;
    capture.pDestinations = destinations;
    EXPECT_EQ(i1394_CaptureFrame(camera, &capture), 1);
    EXPECT_NE(frame, std::vector<uint8_t>(frame.size(), 0));

    // The eventfd serves as the frame event, and poll waits up to 5 s for the first live frame to
    // signal it.
    const int event = ::eventfd(0, EFD_CLOEXEC);
    LiveVideoParamEx live{};
    live.pDestination = frame.data();
    live.hFrameEvent = event;
    ASSERT_EQ(LiveVideoStartEx(camera, &live), 1);
    // While live video runs, register 0x614 reads 0x80000000; after LiveVideoStop it reads 0.
    EXPECT_EQ(InvertQuadlet(ReadQuadletFromDevice(node, 0xFFFF, base + 0x614, camera)), 0x80000000u);
    pollfd ready{event, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 5000), 1);
    EXPECT_EQ(LiveVideoStop(camera, nullptr), 1);
    ::close(event);
    EXPECT_EQ(InvertQuadlet(ReadQuadletFromDevice(node, 0xFFFF, base + 0x614, camera)), 0u);

    EXPECT_EQ(DeviceSWReset(camera), 1);
    // The reset brings own register 0x1E50 back from the 9 written above to the model's 5.
    EXPECT_EQ(InvertQuadlet(ReadQuadletFromDevice(node, 0xFFFF, base + 0x1E50, camera)), 5u);
    EXPECT_EQ(DeRegisterClient(0), 1);
}

}  // namespace
