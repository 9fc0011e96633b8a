// The backend as the camera API front calls it: the camera list and descriptors, registers in bus byte
// order, the description and identification blocks, client windows, and live video and captures.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include "backend.h"
#include "byte_order.h"
#include "counting_window.h"
#include "description.h"
#include "firewell_models.h"
#include "platform/ipc/message_window.h"
#include "scene.h"
#include "test_support.h"

namespace firewell {
namespace {

using test::kBase;
using testsupport::eventually;
using Bytes = std::vector<std::uint8_t>;

// 32 × 16 pixels at 3 bytes each, which is 1536 bytes.
constexpr std::size_t kColourFrame = 32 * 16 * 3;  // the small camera's current format

// What a frame callback saw.
struct CallbackLog {
    // Every field the callback writes is atomic, because the callback runs on the stream thread
    // while the test thread polls the fields.
    std::atomic<int> delivered{0};
    std::atomic<int> noRoom{0};
    std::atomic<const void*> context{nullptr};
    std::atomic<std::uintptr_t> userValue{0};
    // Lets a test act between two frames, on the stream thread, before the next frame is
    // converted.
    std::function<void(int)> onDelivered;  // called with the count, on the stream thread
};

// The user value carries the CallbackLog pointer through the backend and back. The third argument
// must point at zero. Delivered frames bump a counter, and the new count goes to onDelivered.
// No-room codes are counted separately, and any other code is ignored.
int32_t logFrame(const void* context, uint32_t* code, uint32_t* zero, uint32_t, uintptr_t user) {
    auto* log = reinterpret_cast<CallbackLog*>(user);
    log->context = context;
    log->userValue = user;
    EXPECT_EQ(*zero, 0u);
    if (*code == LINKWELL_FRAME_DELIVERED) {
        const int count = ++log->delivered;
        if (log->onDelivered) {
            log->onDelivered(count);
        }
    } else if (*code == LINKWELL_FRAME_NO_ROOM) {
        ++log->noRoom;
    }
    return 0;
}

// The frame number whose picture `frame` holds, among the first `limit`; -1 when none.
int frameNumberOf(const Bytes& frame, const ImageGeometry& geometry, int limit = 2000) {
    // Renders frames 0 to limit − 1 with the scene's renderer and returns the first whose bytes
    // equal the given frame. A match needs the same geometry the stream used. The search is
    // linear, so a miss renders all 2000 frames.
    Bytes rendered(geometry.bytes());
    for (int n = 0; n < limit; ++n) {
        renderFrame(geometry, static_cast<std::uint32_t>(n), nullptr, rendered.data());
        if (rendered == frame) {
            return n;
        }
    }
    return -1;
}

// The geometry matching kColourFrame: 32 × 16 at 24 output bits.
ImageGeometry smallColourGeometry() {
    ImageGeometry geometry;
    geometry.width = 32;
    geometry.height = 16;
    geometry.outputBits = 24;
    return geometry;
}

// Each test gets a temporary runtime directory and a backend that loads two model files: the small
// test model, then a file from FIREWELL_MODEL_DIR. SetUp therefore lists two cameras in that
// order.
class FirewellBackend : public testing::Test {
protected:
    testsupport::TempDir dir;
    // Members are initialised in declaration order, so dir exists before this entry points
    // LINKWELL_RUNTIME_DIR at a path inside it.
    testsupport::ScopedEnv runtime{"LINKWELL_RUNTIME_DIR", dir.file("rt")};
    std::vector<std::string> files = {test::writeModel(dir.path(), "small.json", test::smallModel()),
                                      std::string(FIREWELL_MODEL_DIR) + "/mono-mf130.json"};
    // files is declared before backend, so it is constructed before the backend can call this
    // lambda.
    Backend backend{[this] { return files; }};
    FirewellDeviceList list{};
    Bytes destination = Bytes(kColourFrame, 0);

    void SetUp() override { backend.listCameras(&list); }
    // Stops live video on every listed camera before the members, destination included, are
    // destroyed.
    void TearDown() override {
        for (std::uint32_t i = 0; i < list.uCount; ++i) {
            backend.liveVideoStop(list.Devices[i]);
        }
    }
    const void* small() const { return list.Devices[0]; }
    // The backend answers in bus order; invertQuadlet turns the answer back into a host word.
    std::uint32_t hostRegister(std::uint32_t offset) {
        return invertQuadlet(backend.readQuadlet(kBase + offset, small()));
    }
    // Reads as transmitting only when the transmission register holds bit 31 alone.
    bool transmitting() { return hostRegister(iidc::kTransmission) == iidc::kBit31; }

    LiveVideoParam liveParam(std::uint32_t window, std::uint8_t* into) const {
        LiveVideoParam param{};
        param.hNotifyWnd = window;
        param.pDestination = into;
        return param;
    }
    LiveVideoParamEx liveParamEx(std::uint8_t* into, LinkwellEvent event = 0) const {
        LiveVideoParamEx param{};
        param.pDestination = into;
        param.hFrameEvent = event;
        return param;
    }
};

// Waits until the window has handled every message posted to it before this call, by this thread or by
// a thread joined since: within a process a post goes straight into the window thread's queue, whose
// posted messages are handled in the order they were queued, so a marker posted now comes after them.
bool handledEarlierPosts(const testsupport::CountingWindow& view) {
    constexpr std::uint32_t kMarker = platform::WM_USER + 1;
    // The count is taken before posting, so the check waits for this marker and not one handled
    // earlier.
    const int before = view.count(kMarker);
    return platform::postMessage(view.handle(), kMarker, 0, 0) &&
           eventually([&view, before] { return view.count(kMarker) > before; });
}

std::string nameOf(const std::uint8_t* descriptor) {
    // The name text at the start of a descriptor is NUL-terminated, so it reads as a C string.
    return reinterpret_cast<const char*>(descriptor);
}

TEST_F(FirewellBackend, ListsEveryCameraWithNameNodeAndPosition) {
    ASSERT_EQ(list.uCount, 2u);
    struct Case {
        const char* name;
        std::uint16_t node;
    };
    const Case cases[] = {{"Test IIDC camera #1", 0xFFC1}, {"IIDC Mono MF-130 #2", 0xFFC2}};
    for (std::uint8_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::uint8_t* entry = list.Devices[i];
        EXPECT_EQ(nameOf(entry), cases[i].name);
        // Bytes 252–253 hold the node number little-endian, and byte 254 holds the list position.
        // The node numbers follow listing order.
        EXPECT_EQ(entry[252] | entry[253] << 8, cases[i].node);
        EXPECT_EQ(entry[254], i);
        EXPECT_EQ(backend.nodeAddress(entry), cases[i].node);
        // No listed name may start with "USB", in any letter case.
        EXPECT_NE(strncasecmp(nameOf(entry).c_str(), "USB", 3), 0);
    }
}

TEST(FirewellList, RefusedModelsAreLeftOutAndNoModelsListNothing) {
    testsupport::TempDir dir;
    const std::string good = test::writeModel(dir.path(), "good.json", test::smallModel());
    const std::string bad = test::writeModel(dir.path(), "bad.json", test::json{{"name", "broken"}});
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> names;
    };
    // The refused model and the missing file are left out, and the good file listed twice gives
    // two cameras numbered #1 and #2. The empty list must reset the preset count of 99 to 0.
    for (const Case& c :
         {Case{{good, bad, dir.file("missing.json"), good}, {"Test IIDC camera #1", "Test IIDC camera #2"}},
          Case{{}, {}}}) {
        Backend backend([&c] { return c.files; });
        FirewellDeviceList list{};
        list.uCount = 99;
        backend.listCameras(&list);
        ASSERT_EQ(list.uCount, c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(nameOf(list.Devices[i]), c.names[i]);
        }
    }
}

TEST_F(FirewellBackend, OnlyTheNameTextOfADescriptorNamesACamera) {
    std::uint8_t copy[255];
    std::memcpy(copy, small(), 255);
    copy[252] = copy[253] = copy[254] = 0x77;  // the carried values are not compared
    std::uint8_t unknown[255] = "Test IIDC camera #3";
    std::uint8_t unterminated[255];
    std::memset(unterminated, 'A', sizeof(unterminated));
    struct Case {
        const char* what;
        const void* descriptor;
        bool known;
    };
    for (const Case& c :
         {Case{"a listed descriptor", small(), true}, Case{"a copy with other values", copy, true},
          Case{"an unknown name", unknown, false}, Case{"no terminator", unterminated, false},
          Case{"no descriptor", nullptr, false}}) {
        SCOPED_TRACE(c.what);
        // Every entry point answers 0 for a descriptor whose name text matches no listed camera, a
        // null descriptor included. The copy matches because only the name text is compared.
        EXPECT_EQ(backend.controlLink(c.descriptor), c.known ? 1 : 0);
        EXPECT_EQ(backend.initDevice(c.descriptor), c.known ? kBase : 0u);
        EXPECT_EQ(backend.nodeAddress(c.descriptor), c.known ? 0xFFC1 : 0);
        // kBase + 0x400 on the small camera reads 3 as a host word.
        EXPECT_EQ(backend.readQuadlet(kBase + 0x400, c.descriptor), c.known ? invertQuadlet(3) : 0u);
        EXPECT_EQ(backend.writeQuadlet(invertQuadlet(5), kBase + 0x1E50, c.descriptor), c.known ? 1 : 0);
    }
}

TEST_F(FirewellBackend, RegistersTravelInBusByteOrder) {
    // invertQuadlet reverses the four bytes of a word.
    EXPECT_EQ(invertQuadlet(0x11223344), 0x44332211u);
    // The register at kBase + 0x1E50 holds 5 as a host word, which is 0x05000000 in bus order.
    EXPECT_EQ(backend.readQuadlet(kBase + 0x1E50, small()), 0x05000000u);
    EXPECT_EQ(backend.writeQuadlet(0x44332211, kBase + 0x1E50, small()), 1);
    EXPECT_EQ(hostRegister(0x1E50), 0x11223344u);
    // Brightness 0x42 as the front writes it: the host word turned into bus order.
    EXPECT_EQ(backend.writeQuadlet(invertQuadlet(0x00000042), kBase + 0x800, small()), 1);
    // The read-back carries 0x42 with bit 31 also set.
    EXPECT_EQ(backend.readQuadlet(kBase + 0x800, small()), invertQuadlet(0x80000042));
    // A refused write answers 0.
    EXPECT_EQ(backend.writeQuadlet(invertQuadlet(0x80000000), kBase + iidc::kTransmission, small()), 0);
    // A table goes out as words taken from its bytes in memory order, unreversed; the camera holds the
    // bytes in that order.
    const std::uint8_t gamma[4] = {1, 2, 3, 4};
    std::uint32_t word = 0;
    std::memcpy(&word, gamma, 4);
    // This address is written without kBase, and the bytes end up in the camera's gamma table area
    // in their memory order.
    EXPECT_EQ(backend.writeQuadlet(word, 0xF0001600, small()), 1);
    const Bytes table = backend.camera(small())->tableBytes(iidc::TableArea::gamma);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + 4), (Bytes{1, 2, 3, 4}));
}

// The block is filled only when its register-base field holds kBase. A zero base, another base or
// a null descriptor each answer 0 and leave every byte as it was. A null block also answers 0.
TEST_F(FirewellBackend, DescriptionNeedsTheRegisterBaseTheCameraAnswers) {
    struct Case {
        const char* what;
        const void* descriptor;
        std::uint32_t base;
        bool filled;
    };
    for (const Case& c :
         {Case{"the camera's base", small(), kBase, true}, Case{"no base", small(), 0, false},
          Case{"another base", small(), 0xF0E00000, false}, Case{"no camera", nullptr, kBase, false}}) {
        SCOPED_TRACE(c.what);
        Bytes block(description::kSize, 0);
        // The base is stored in host byte order at kRegisterBase.
        std::memcpy(block.data() + description::kRegisterBase, &c.base, 4);
        const Bytes before = block;
        EXPECT_EQ(backend.readDeviceParams(c.descriptor, block.data()), c.filled ? 1 : 0);
        EXPECT_EQ(block != before, c.filled);
        if (c.filled) {
            // The small model declares 3 formats, and the block carries the full 255-byte
            // descriptor as the camera name.
            EXPECT_EQ(block[description::kFormatCount], 3);
            EXPECT_EQ(0, std::memcmp(block.data() + description::kCameraName, small(), 255));
        }
    }
    EXPECT_EQ(backend.readDeviceParams(small(), nullptr), 0);
}

TEST_F(FirewellBackend, IdentificationBlockCarriesModelCodeAndSerial) {
    struct Case {
        const void* descriptor;
        Bytes modelAndSerial;
    };
    for (const Case& c : {Case{list.Devices[0], {0x01, 0x02, 0x03, 0x04, 0x05}},
                          Case{list.Devices[1], {0x01, 0x31, 0x00, 0xC7, 0x3F}}}) {
        // The block is prefilled with 0xFF, so the checks below show that every byte outside bytes
        // 3–7 is written as zero.
        Bytes block(kIdentificationSize, 0xFF);
        ASSERT_EQ(backend.cameraId(c.descriptor, block.data()), 1);
        EXPECT_EQ(Bytes(block.begin() + 3, block.begin() + 8), c.modelAndSerial);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 3), Bytes(3, 0));
        EXPECT_EQ(Bytes(block.begin() + 8, block.end()), Bytes(kIdentificationSize - 8, 0));
    }
    EXPECT_EQ(backend.cameraId(small(), nullptr), 0);
}

// Registering handle 0 answers 1 but is not kept, and registering the same window twice keeps one
// entry. Deregistering empties the list. The window receives exactly one device-change message for
// the attached cameras.
TEST_F(FirewellBackend, RegisteredWindowsLearnOfTheAttachedCamerasOnce) {
    testsupport::CountingWindow view;
    EXPECT_EQ(backend.registerClient(0), 1);
    EXPECT_EQ(backend.registerClient(view.handle()), 1);
    EXPECT_EQ(backend.registerClient(view.handle()), 1);
    EXPECT_EQ(backend.clients(), std::vector<std::uint32_t>{view.handle()});
    EXPECT_EQ(backend.deregisterClient(view.handle()), 1);
    EXPECT_TRUE(backend.clients().empty());
    // Counting is only meaningful after the window has handled every earlier post.
    ASSERT_TRUE(handledEarlierPosts(view));
    EXPECT_EQ(view.count(LINKWELL_WM_DEVICE_CHANGE), 1);
}

TEST(FirewellClients, WithoutCamerasNothingIsAnnounced) {
    testsupport::CountingWindow view;
    // With no model files, no camera is attached, so registering posts nothing.
    Backend backend([] { return std::vector<std::string>{}; });
    EXPECT_EQ(backend.registerClient(view.handle()), 1);
    ASSERT_TRUE(handledEarlierPosts(view));
    EXPECT_EQ(view.count(LINKWELL_WM_DEVICE_CHANGE), 0);
}

TEST_F(FirewellBackend, AChangeFunctionIsAcceptedButNeverCalled) {
    // The cameras do not change while the process runs; the attached cameras a newly registered window
    // is told of are no change either.
    std::atomic<int> calls{0};
    const FirewellChangeFunction countCall = [](uint32_t*, uint32_t, uint32_t, uintptr_t user) -> int32_t {
        ++*reinterpret_cast<std::atomic<int>*>(user);
        return 0;
    };
    EXPECT_EQ(backend.registerChangeFunction(countCall, reinterpret_cast<std::uintptr_t>(&calls)), 1);
    testsupport::CountingWindow view;
    EXPECT_EQ(backend.registerClient(view.handle()), 1);
    ASSERT_TRUE(handledEarlierPosts(view));
    EXPECT_EQ(view.count(LINKWELL_WM_DEVICE_CHANGE), 1);
    EXPECT_EQ(calls, 0);
    // A null function is accepted as well.
    EXPECT_EQ(backend.registerChangeFunction(nullptr, 0), 1);
}

TEST_F(FirewellBackend, LiveVideoPostsFramesAndTransmitsUntilStopped) {
    testsupport::CountingWindow view;
    const LiveVideoParam param = liveParam(view.handle(), destination.data());
    // The transmission register follows start and stop.
    EXPECT_FALSE(transmitting());
    ASSERT_EQ(backend.liveVideoStart(small(), &param), 1);
    EXPECT_TRUE(transmitting());
    EXPECT_TRUE(eventually([&view] { return view.count(LINKWELL_WM_FRAME_READY) >= 3; }));
    EXPECT_EQ(backend.liveVideoStop(small()), 1);
    EXPECT_FALSE(transmitting());
    // Every frame rendered (numbered from 0, the last one in the buffer) was announced once; none after
    // the stop.
    const int last = frameNumberOf(destination, smallColourGeometry());
    // At least three ready messages were seen, so the last frame rendered is number 2 or later.
    ASSERT_GE(last, 2);
    ASSERT_TRUE(handledEarlierPosts(view));
    // Frames 0 to last give last + 1 ready messages, one per frame.
    EXPECT_EQ(view.count(LINKWELL_WM_FRAME_READY), last + 1);
    EXPECT_EQ(view.count(LINKWELL_WM_FRAME_ERROR, 4), 0);
}

// A second start on a running camera answers 1 but changes nothing: its window gets no messages
// and its buffer stays zero. A start made after the stop does use the second record.
TEST_F(FirewellBackend, StartingAgainWhileRunningKeepsTheRunningStream) {
    testsupport::CountingWindow firstView;
    testsupport::CountingWindow secondView;
    Bytes other(kColourFrame, 0);
    const LiveVideoParam first = liveParam(firstView.handle(), destination.data());
    const LiveVideoParam second = liveParam(secondView.handle(), other.data());
    ASSERT_EQ(backend.liveVideoStart(small(), &first), 1);
    EXPECT_EQ(backend.liveVideoStart(small(), &second), 1);
    EXPECT_TRUE(eventually([&firstView] { return firstView.count(LINKWELL_WM_FRAME_READY) >= 3; }));
    backend.liveVideoStop(small());
    EXPECT_EQ(secondView.count(LINKWELL_WM_FRAME_READY), 0);
    EXPECT_EQ(other, Bytes(kColourFrame, 0));
    // Stopped, a start with the second record streams into its buffer and to its window.
    ASSERT_EQ(backend.liveVideoStart(small(), &second), 1);
    EXPECT_TRUE(eventually([&secondView] { return secondView.count(LINKWELL_WM_FRAME_READY) >= 2; }));
    backend.liveVideoStop(small());
    EXPECT_NE(other, Bytes(kColourFrame, 0));
}

TEST_F(FirewellBackend, StartsThatCannotRunAnswerZero) {
    testsupport::CountingWindow view;
    // A one-page buffer followed by a page that cannot be written: room for the 32 x 16 frame only.
    const long page = ::sysconf(_SC_PAGESIZE);
    void* mapping = ::mmap(nullptr, 2 * static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    ASSERT_EQ(
        ::mprotect(static_cast<std::uint8_t*>(mapping) + page, static_cast<std::size_t>(page), PROT_NONE), 0);
    auto* onePage = static_cast<std::uint8_t*>(mapping);
    // The descriptor is closed before use, so it names no open eventfd when the start sees it.
    const int closedFd = [] {
        const int fd = ::eventfd(0, 0);
        ::close(fd);
        return fd;
    }();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<std::int32_t()> start;
    };
    const LiveVideoParam good = liveParam(view.handle(), destination.data());
    const LiveVideoParam noBuffer = liveParam(view.handle(), nullptr);
    const LiveVideoParam page1 = liveParam(view.handle(), onePage);
    const LiveVideoParamEx noEvent = liveParamEx(destination.data(), 0);
    const LiveVideoParamEx closedEvent = liveParamEx(destination.data(), closedFd);
    const LiveVideoParamEx plainEx = liveParamEx(destination.data());
    const Case cases[] = {
        {"unknown camera", {}, [&] { return backend.liveVideoStart(nullptr, &good); }},
        {"no record", {}, [&] { return backend.liveVideoStart(small(), nullptr); }},
        {"no destination", {}, [&] { return backend.liveVideoStart(small(), &noBuffer); }},
        {"a destination too small for format 7's 64 x 32 colour frame",
         [&] {
             // Writes format 7 into bits 29–31 of the current-format register, then mode 0.
             // According to the case name, the resulting frame does not fit the one writable page.
             ASSERT_EQ(
                 backend.writeQuadlet(invertQuadlet(7u << 29), kBase + iidc::kCurrentVideoFormat, small()),
                 1);
             ASSERT_EQ(backend.writeQuadlet(0, kBase + iidc::kCurrentVideoMode, small()), 1);
         },
         [&] { return backend.liveVideoStart(small(), &page1); }},
        {"registers that name no format",
         [&] {
             // Format 3 in the same bits is a format that, as the case name says, the registers do
             // not name.
             ASSERT_EQ(
                 backend.writeQuadlet(invertQuadlet(3u << 29), kBase + iidc::kCurrentVideoFormat, small()),
                 1);
         },
         [&] { return backend.liveVideoStart(small(), &good); }},
        {"no frame event", {}, [&] { return backend.liveVideoStartEx(small(), &noEvent); }},
        {"a closed frame event", {}, [&] { return backend.liveVideoStartEx(small(), &closedEvent); }},
        {"no callback", {}, [&] { return backend.videoOnCallbackStart(small(), &plainEx, nullptr, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset before each case clears the register writes of the case before it.
        ASSERT_EQ(backend.resetCamera(small()), 1);
        if (c.prepare) {
            c.prepare();
        }
        // Every case must answer 0 and leave transmission off.
        EXPECT_EQ(c.start(), 0);
        EXPECT_FALSE(transmitting());
    }
    // The one-page buffer does take the 32 x 16 frame.
    ASSERT_EQ(backend.resetCamera(small()), 1);
    // After the reset, the 1536-byte frame fits in the writable page, so the same buffer is
    // accepted.
    EXPECT_EQ(backend.liveVideoStart(small(), &page1), 1);
    backend.liveVideoStop(small());
    ::munmap(mapping, 2 * static_cast<std::size_t>(page));
}

TEST_F(FirewellBackend, EventStreamSetsTheEventForEveryFrame) {
    const int event = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(event, 0);
    const LiveVideoParamEx param = liveParamEx(destination.data(), event);
    ASSERT_EQ(backend.liveVideoStartEx(small(), &param), 1);
    std::uint64_t frames = 0;
    // Each read returns the eventfd counter and clears it. The counter holds the sum of the
    // signals since the last read, so the loop adds counts until three frames are reached. Each
    // wait times out after 5 s.
    while (frames < 3) {
        pollfd ready{event, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 5000), 1);
        std::uint64_t count = 0;
        ASSERT_EQ(::read(event, &count, sizeof(count)), static_cast<ssize_t>(sizeof(count)));
        frames += count;
    }
    EXPECT_EQ(backend.liveVideoStop(small()), 1);
    ::close(event);
    // The buffer holds a rendered frame numbered 2 or later.
    EXPECT_GE(frameNumberOf(destination, smallColourGeometry()), 2);
}

TEST_F(FirewellBackend, CallbackStreamCallsWithDescriptorCodeAndUserValue) {
    CallbackLog log;
    const LiveVideoParamEx param = liveParamEx(destination.data());
    ASSERT_EQ(backend.videoOnCallbackStart(small(), &param, logFrame, reinterpret_cast<std::uintptr_t>(&log)),
              1);
    EXPECT_TRUE(eventually([&log] { return log.delivered >= 3; }));
    EXPECT_EQ(backend.liveVideoStop(small()), 1);
    // The callback receives the camera's descriptor as its context and the user value unchanged.
    EXPECT_EQ(log.context, small());
    EXPECT_EQ(log.userValue, reinterpret_cast<std::uintptr_t>(&log));
    EXPECT_EQ(log.noRoom, 0);
}

TEST_F(FirewellBackend, CallbackMayStopItsOwnStream) {
    CallbackLog log;
    std::atomic<bool> stoppedItself{false};
    log.onDelivered = [&](int count) {
        if (count == 3) {
            // A stop called from the callback, on the stream thread, must answer 1 and end
            // transmission before it returns.
            EXPECT_EQ(backend.liveVideoStop(small()), 1);
            EXPECT_FALSE(transmitting());
            stoppedItself = true;
        }
    };
    const LiveVideoParamEx param = liveParamEx(destination.data());
    ASSERT_EQ(backend.videoOnCallbackStart(small(), &param, logFrame, reinterpret_cast<std::uintptr_t>(&log)),
              1);
    // Not just the third frame: a start before the callback's stop would meet a running stream and do
    // nothing.
    ASSERT_TRUE(eventually([&] { return stoppedItself.load(); }));
    // A new start from here waits for the ended thread and streams again; the ended stream called no more.
    CallbackLog again;
    ASSERT_EQ(
        backend.videoOnCallbackStart(small(), &param, logFrame, reinterpret_cast<std::uintptr_t>(&again)), 1);
    EXPECT_TRUE(eventually([&again] { return again.delivered >= 2; }));
    EXPECT_EQ(backend.liveVideoStop(small()), 1);
    // The first stream delivered exactly three frames and none after stopping itself.
    EXPECT_EQ(log.delivered, 3);
}

// The value behind pSaturationValue is read again for each frame. At 100, frames come out plain.
// After frame 2 it becomes 150, and frame 3 is looked up in a table whose every entry is 9, so the
// whole destination becomes 9.
TEST_F(FirewellBackend, StreamFollowsSaturationChangesFromFrameToFrame) {
    Bytes table(kSaturationTableBytes, 9);
    std::uint32_t saturation = 100;
    std::atomic<bool> plainBefore{false};
    std::atomic<bool> tabledAfter{false};
    CallbackLog log;
    // The value changes on the stream thread between two frames, as the front changes it between two.
    log.onDelivered = [&](int count) {
        if (count == 2) {
            plainBefore = destination != Bytes(kColourFrame, 9);
            saturation = 150;
        } else if (count == 3) {
            tabledAfter = destination == Bytes(kColourFrame, 9);
        }
    };
    LiveVideoParamEx param = liveParamEx(destination.data());
    param.pSaturationValue = &saturation;
    param.pSaturationTable = table.data();
    ASSERT_EQ(backend.videoOnCallbackStart(small(), &param, logFrame, reinterpret_cast<std::uintptr_t>(&log)),
              1);
    EXPECT_TRUE(eventually([&log] { return log.delivered >= 3; }));
    EXPECT_EQ(backend.liveVideoStop(small()), 1);
    EXPECT_TRUE(plainBefore);
    EXPECT_TRUE(tabledAfter);
}

// The page becomes read-only after frame 1. Later frames cannot be written, so the callback gets
// no-room codes while transmission continues and no further frame is delivered.
TEST_F(FirewellBackend, FramesWithoutRoomAreDroppedAndAnnounced) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* mapping = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    CallbackLog log;
    // After the first frame, between two frames, the buffer stops taking writes.
    log.onDelivered = [mapping, page](int count) {
        if (count == 1) {
            EXPECT_EQ(::mprotect(mapping, page, PROT_READ), 0);
        }
    };
    const LiveVideoParamEx param = liveParamEx(static_cast<std::uint8_t*>(mapping));
    ASSERT_EQ(backend.videoOnCallbackStart(small(), &param, logFrame, reinterpret_cast<std::uintptr_t>(&log)),
              1);
    EXPECT_TRUE(eventually([&log] { return log.noRoom >= 2; }));
    EXPECT_TRUE(transmitting());
    backend.liveVideoStop(small());
    EXPECT_EQ(log.delivered, 1);
    ::munmap(mapping, page);
}

// The three destinations receive three consecutive frame numbers, and transmission is off once the
// capture returns.
TEST_F(FirewellBackend, CaptureFillsEveryDestinationWithSuccessiveFrames) {
    std::vector<Bytes> frames(3, Bytes(kColourFrame, 0));
    std::uint8_t* destinations[] = {frames[0].data(), frames[1].data(), frames[2].data()};
    std::uint32_t saturation = 100;
    CaptureParam param{};
    param.uFrames = 3;
    param.pDestinations = destinations;
    param.pSaturationValue = &saturation;
    ASSERT_EQ(backend.captureFrame(small(), &param), 1);
    const int first = frameNumberOf(frames[0], smallColourGeometry());
    ASSERT_GE(first, 0);
    EXPECT_EQ(frameNumberOf(frames[1], smallColourGeometry()), first + 1);
    EXPECT_EQ(frameNumberOf(frames[2], smallColourGeometry()), first + 2);
    EXPECT_FALSE(transmitting());
}

// Coefficient 150 with a table of all 9s makes every destination byte 9.
TEST_F(FirewellBackend, CaptureAppliesTheCallersSaturation) {
    Bytes table(kSaturationTableBytes, 9);
    std::uint32_t saturation = 150;
    std::uint8_t* destinations[] = {destination.data()};
    CaptureParam param{};
    param.uFrames = 1;
    param.pDestinations = destinations;
    param.pSaturationValue = &saturation;
    param.pSaturationTable = table.data();
    ASSERT_EQ(backend.captureFrame(small(), &param), 1);
    EXPECT_EQ(destination, Bytes(kColourFrame, 9));
}

// Each case answers 0 and leaves other all zero; a capture while live video runs is refused. The
// stop after each case ends the stream the last case started, and a null parameter record also
// answers 0.
TEST_F(FirewellBackend, CapturesThatCannotRunAnswerZeroAndWriteNothing) {
    testsupport::CountingWindow view;
    Bytes other(kColourFrame, 0);
    std::uint8_t* withNull[] = {other.data(), nullptr};
    std::uint8_t* good[] = {other.data()};
    struct Case {
        const char* what;
        const void* descriptor;
        std::uint32_t frames;
        std::uint8_t** destinations;
        bool streaming;
    };
    for (const Case& c :
         {Case{"unknown camera", nullptr, 1, good, false}, Case{"no frames", small(), 0, good, false},
          Case{"no destination array", small(), 1, nullptr, false},
          Case{"a destination missing", small(), 2, withNull, false},
          Case{"live video running", small(), 1, good, true}}) {
        SCOPED_TRACE(c.what);
        const LiveVideoParam live = liveParam(view.handle(), destination.data());
        if (c.streaming) {
            ASSERT_EQ(backend.liveVideoStart(small(), &live), 1);
        }
        CaptureParam param{};
        param.uFrames = c.frames;
        param.pDestinations = c.destinations;
        EXPECT_EQ(backend.captureFrame(c.descriptor, &param), 0);
        EXPECT_EQ(other, Bytes(kColourFrame, 0));
        backend.liveVideoStop(small());
    }
    EXPECT_EQ(backend.captureFrame(small(), nullptr), 0);
}

// The reset ends the stream, and the register written with 7 reads its factory value 0x80000080
// again. A null descriptor answers 0.
TEST_F(FirewellBackend, SoftwareResetStopsTheStreamAndRestoresFactorySettings) {
    testsupport::CountingWindow view;
    ASSERT_EQ(backend.writeQuadlet(invertQuadlet(7), kBase + 0x800, small()), 1);
    const LiveVideoParam param = liveParam(view.handle(), destination.data());
    ASSERT_EQ(backend.liveVideoStart(small(), &param), 1);
    EXPECT_EQ(backend.resetCamera(small()), 1);
    EXPECT_FALSE(transmitting());
    EXPECT_EQ(hostRegister(0x800), 0x80000080u);
    EXPECT_EQ(backend.resetCamera(nullptr), 0);
}

}  // namespace
}  // namespace firewell
