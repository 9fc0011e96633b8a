// The control socket of the camsim program: its protocol, the commands it carries out on a simulator,
// and its server and client talking to each other.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "camera_control.h"
#include "camsim_requests.h"
#include "control_client.h"
#include "control_protocol.h"
#include "control_server.h"
#include "platform/device_socket.h"
#include "platform/device_wire.h"

namespace camsim {

// Found by argument-dependent lookup, so that failures show the reply.
void PrintTo(const ControlReply& reply, std::ostream* out) {
    *out << (reply.ok ? "ok " : "error ") << ::testing::PrintToString(reply.text);
}

namespace {

using test::Bytes;
using test::PrintTo;
using testsupport::concat;
using testsupport::le32;

// A payload of the given fields, built here so that the encoding is pinned apart from the encoder.
Bytes payloadOf(const std::vector<std::string>& fields) {
    // Each field becomes a length word from le32 followed by its bytes, so {"list"} gives le32(4)
    // then 'l','i','s','t', eight bytes in all; an empty field adds only its length word.
    Bytes payload;
    for (const std::string& field : fields) {
        payload = concat(
            {payload, le32(static_cast<std::uint32_t>(field.size())), Bytes(field.begin(), field.end())});
    }
    return payload;
}

// Prefixes the payload with its length word. This is the whole frame the encoders return, whereas
// the decoders take the payload alone, without the prefix.
Bytes framed(const Bytes& payload) {
    return concat({le32(static_cast<std::uint32_t>(payload.size())), payload});
}

// Only the verb, source and text are set; every other field keeps its default, so a decoded plug
// must leave the camera name empty to compare equal.
ControlRequest plugRequest(const std::string& source, const std::string& text) {
    ControlRequest request;
    request.verb = ControlVerb::Plug;
    request.sourceName = source;
    request.modelText = text;
    return request;
}

// Sets the verb and the camera name only, with the source and text left empty.
ControlRequest unplugRequest(const std::string& name) {
    ControlRequest request;
    request.verb = ControlVerb::Unplug;
    request.cameraName = name;
    return request;
}

struct RequestCase {
    const char* name;
    ControlRequest request;
    Bytes payload;
};

class ControlRequestTest : public ::testing::TestWithParam<RequestCase> {};

// Checks both directions: the encoder must frame exactly the hand-built payload, and decoding that
// payload must give back an equal request. The List case uses a default ControlRequest, so the
// default verb is the one that encodes as "list".
TEST_P(ControlRequestTest, EncodesToItsFieldsAndBack) {
    Bytes frame = encodeControlRequest(GetParam().request);
    EXPECT_EQ(frame, framed(GetParam().payload));
    EXPECT_EQ(decodeControlRequest(GetParam().payload), GetParam().request);
}

// The explicit length 17 keeps the embedded NUL and the 0xFF byte that follows it, which a plain
// literal would cut at the NUL. The text field must carry quotes, a newline, a tab, a NUL and a
// high byte unchanged.
const std::string kTextWithAnything = std::string("{\"name\":\n\"a\tb\"}\0\xFF", 17);

INSTANTIATE_TEST_SUITE_P(
    Requests, ControlRequestTest,
    ::testing::Values(RequestCase{"List", ControlRequest{}, payloadOf({"list"})},
                      RequestCase{"Unplug", unplugRequest("cam-0002"), payloadOf({"unplug", "cam-0002"})},
                      RequestCase{"Plug", plugRequest("models/a b.json", kTextWithAnything),
                                  payloadOf({"plug", "models/a b.json", kTextWithAnything})},
                      RequestCase{"PlugOfEmptyText", plugRequest("", ""), payloadOf({"plug", "", ""})}),
    test::caseName<RequestCase>);

// The first field is "ok" or "error" depending on the flag, and the second is the text, which may
// be empty.
TEST(ControlReply, EncodesToItsFieldsAndBack) {
    for (const ControlReply& reply :
         {ControlReply{true, "cam-0003\n"}, ControlReply{false, "no camera x"}, ControlReply{true, ""}}) {
        Bytes payload = payloadOf({reply.ok ? "ok" : "error", reply.text});
        EXPECT_EQ(encodeControlReply(reply), framed(payload));
        EXPECT_EQ(decodeControlReply(payload), reply);
    }
}

struct MalformedCase {
    const char* name;
    Bytes payload;
};

class MalformedRequestTest : public ::testing::TestWithParam<MalformedCase> {};

// A payload that does not parse decodes to nullopt rather than to a partial request.
TEST_P(MalformedRequestTest, IsRefused) {
    EXPECT_EQ(decodeControlRequest(GetParam().payload), std::nullopt);
}

// FieldRunningPastTheEnd announces 5 bytes but supplies 4, and LengthCutShort leaves 2 trailing
// bytes, too few for a length word. Verbs match exactly and case-sensitively, and each verb takes
// a fixed field count: list 1, unplug 2, plug 3.
INSTANTIATE_TEST_SUITE_P(
    Payloads, MalformedRequestTest,
    ::testing::Values(MalformedCase{"Empty", {}},
                      MalformedCase{"FieldRunningPastTheEnd", concat({le32(5), {'l', 'i', 's', 't'}})},
                      MalformedCase{"LengthCutShort", concat({payloadOf({"list"}), Bytes{1, 0}})},
                      MalformedCase{"UnknownVerb", payloadOf({"plugin", "a.json", "{}"})},
                      MalformedCase{"VerbInCapitals", payloadOf({"LIST"})},
                      MalformedCase{"PlugWithoutText", payloadOf({"plug", "a.json"})},
                      MalformedCase{"UnplugWithoutName", payloadOf({"unplug"})},
                      MalformedCase{"UnplugWithTwoNames", payloadOf({"unplug", "cam-0001", "cam-0002"})},
                      MalformedCase{"ListWithArgument", payloadOf({"list", "all"})}),
    test::caseName<MalformedCase>);

// A reply needs exactly two fields, the first being "ok" or "error". Even a single trailing byte
// after them is refused.
TEST(ControlReply, MalformedRepliesAreRefused) {
    EXPECT_EQ(decodeControlReply(payloadOf({"fine", "x"})), std::nullopt);
    EXPECT_EQ(decodeControlReply(payloadOf({"ok"})), std::nullopt);
    EXPECT_EQ(decodeControlReply(payloadOf({"error", "x", "y"})), std::nullopt);
    EXPECT_EQ(decodeControlReply(concat({payloadOf({"ok", "x"}), Bytes{0}})), std::nullopt);
}

// The bound is inclusive: a length equal to kMaxControlPayload decodes, and one more gives
// nullopt.
TEST(ControlFrame, LengthAboveTheLimitIsRefused) {
    Bytes atLimit = le32(kMaxControlPayload);
    Bytes aboveLimit = le32(kMaxControlPayload + 1);
    EXPECT_EQ(decodeControlLength(std::span<const std::uint8_t, 4>(atLimit.data(), 4)), kMaxControlPayload);
    EXPECT_EQ(decodeControlLength(std::span<const std::uint8_t, 4>(aboveLimit.data(), 4)), std::nullopt);
    EXPECT_GT(kMaxControlPayload, kMaxModelFileBytes) << "room for the largest model and its name";
}

// ---- The commands, carried out on a simulator -------------------------------------------------------

std::string catalogueText(const std::string& file) {
    // The model directory literal joins "/" at compile time before being added to the file name.
    // On a read failure the expectation records the error, and an empty text is returned so the
    // test goes on and fails at its own checks.
    ModelTextResult read = readModelFile(CAMSIM_MODEL_DIR "/" + file);
    EXPECT_TRUE(read.text) << read.error;
    return read.text.value_or("");
}

// Members initialise in declaration order, so the temporary directory and both paths exist before
// the simulator is built on the device path. Each test gets a fresh directory.
class CameraControlCommands : public ::testing::Test {
protected:
    // The flash directory must not exist beforehand; carryOut is given it, and the simulator is
    // given the device directory.
    void SetUp() override { ASSERT_EQ(::mkdir(flash.c_str(), 0700), 0); }

    ControlOutcome run(const ControlRequest& request) { return carryOut(request, simulator, flash); }

    test::TempDir dir;
    std::string devices = dir.path() + "/devices";
    std::string flash = dir.path() + "/flash";
    Simulator simulator{devices};
    std::string colour = catalogueText("colour.json");
    std::string mono = catalogueText("mono.json");
};

// Plugging colour first makes mono the second camera, so names count up in plug order. The log
// gives the name, model name, model code in four hex digits and serial. The flash file is named
// from that code and serial inside the flash directory.
TEST_F(CameraControlCommands, PlugAnswersTheNewNameAndAnnouncesTheCamera) {
    run(plugRequest("colour.json", colour));
    ControlOutcome outcome = run(plugRequest("mono.json", mono));
    EXPECT_EQ(outcome.reply, (ControlReply{true, "cam-0002\n"}));
    EXPECT_EQ(outcome.log, "cam-0002 USB Mono LM030 model 0x0013 serial 507");
    EXPECT_EQ(platform::listDeviceSockets(devices),
              (std::vector<std::string>{devices + "/cam-0001", devices + "/cam-0002"}));
    SimulatedCamera* camera = simulator.find("cam-0002");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->flashFile(), flash + "/0013-507.flash");
    EXPECT_TRUE(std::filesystem::is_regular_file(camera->flashFile()));
}

struct RefusedCase {
    const char* name;
    std::vector<ControlRequest> before;  // carried out first, each expected to succeed
    ControlRequest request;
    std::string expectedError;  // `DEV` stands for the device directory, `FLASH` for the flash directory
};

// Combines the command fixture with a parameter so each refused case runs against a fresh
// simulator and directories.
class RefusedCommandTest : public CameraControlCommands, public ::testing::WithParamInterface<RefusedCase> {
protected:
    // Every occurrence of each placeholder is replaced, searching again from the start after each
    // replacement; DEV is handled before FLASH.
    std::string expanded(std::string text) {
        for (auto [placeholder, path] : {std::pair{"DEV", devices}, std::pair{"FLASH", flash}}) {
            for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
                text.replace(at, std::string(placeholder).size(), path);
            }
        }
        return text;
    }
};

// The setup steps are asserted, so a failing one stops the case instead of blaming the refused
// request. The socket listing is taken after setup, and a refusal must then give the expected
// error, log nothing and leave that listing unchanged.
TEST_P(RefusedCommandTest, AnswersWhyAndChangesNothing) {
    for (const ControlRequest& request : GetParam().before) {
        ASSERT_TRUE(run(request).reply.ok);
    }
    std::vector<std::string> sockets = platform::listDeviceSockets(devices);
    ControlOutcome outcome = run(GetParam().request);
    EXPECT_EQ(outcome.reply, (ControlReply{false, expanded(GetParam().expectedError)}));
    EXPECT_EQ(outcome.log, "");
    EXPECT_EQ(platform::listDeviceSockets(devices), sockets);
}

// Everything is well formed except the negative serial, so the refusal comes from range checking
// rather than from parsing.
const std::string kBrokenModel = R"({"name": "n", "modelCode": 1, "serial": -4, "firmwareVersion": 1})";

// Errors start with the source name given in the request, not the model's own name. A flash file
// already held by a plugged camera blocks a second plug of the same model. Unplug takes only a
// bare camera name, so a path is unknown. An unplugged camera stays known and gets its own error
// on a second unplug.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedCommandTest,
    ::testing::Values(RefusedCase{"BadModelNamesItsSource",
                                  {},
                                  plugRequest("my model.json", kBrokenModel),
                                  "my model.json: field 'serial' must be 0..16777215"},
                      // The faults of the JSON reader itself leave the cameras served as they are.
                      RefusedCase{"NumberTooLargeToRead",
                                  {plugRequest("mono.json", catalogueText("mono.json"))},
                                  plugRequest("huge.json", R"({"name": "n", "modelCode": 1, "serial": 1e400,
                                                              "firmwareVersion": 1})"),
                                  "huge.json: field 'serial' holds a number too large to read (1e400)"},
                      RefusedCase{"KeyGivenTwice",
                                  {plugRequest("mono.json", catalogueText("mono.json"))},
                                  plugRequest("twice.json", R"({"name": "n", "modelCode": 1, "serial": 1,
                                                               "serial": 2, "firmwareVersion": 1})"),
                                  "twice.json: field 'serial' is given twice"},
                      RefusedCase{"NameThatSplitsTheListing",
                                  {},
                                  plugRequest("tab.json", R"({"name": "a\tb", "modelCode": 1, "serial": 1,
                                                             "firmwareVersion": 1})"),
                                  "tab.json: field 'name' may not contain control characters"},
                      RefusedCase{"ModelWhoseFlashIsInUse",
                                  {plugRequest("mono.json", catalogueText("mono.json"))},
                                  plugRequest("mono.json", catalogueText("mono.json")),
                                  "FLASH/0013-507.flash is already the flash of DEV/cam-0001"},
                      RefusedCase{"UnknownCamera", {}, unplugRequest("cam-0001"), "no camera cam-0001"},
                      RefusedCase{"PathForACamera",
                                  {plugRequest("mono.json", catalogueText("mono.json"))},
                                  unplugRequest("./cam-0001"),
                                  "no camera ./cam-0001"},
                      RefusedCase{
                          "UnplugTwice",
                          {plugRequest("mono.json", catalogueText("mono.json")), unplugRequest("cam-0001")},
                          unplugRequest("cam-0001"),
                          "cam-0001 is already unplugged"}),
    test::caseName<RefusedCase>);

// A successful unplug answers ok with empty text, removes the camera's socket and leaves its flash
// file in place.
TEST_F(CameraControlCommands, UnplugAnswersNothingAndAnnouncesIt) {
    run(plugRequest("mono.json", mono));
    ControlOutcome outcome = run(unplugRequest("cam-0001"));
    EXPECT_EQ(outcome.reply, (ControlReply{true, ""}));
    EXPECT_EQ(outcome.log, "cam-0001 unplugged");
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(flash + "/0013-507.flash")) << "the flash stays";
}

// An empty simulator lists as ok with empty text. Each line holds tab-separated name, model, code,
// serial and state. Unplugged cameras stay listed, and the colour model can be plugged again once
// its first camera is unplugged. It gets the new name cam-0003, with no reuse of cam-0001.
TEST_F(CameraControlCommands, ListGivesEveryCameraInPlugOrder) {
    EXPECT_EQ(run(ControlRequest{}).reply, (ControlReply{true, ""}));
    run(plugRequest("colour.json", colour));
    run(plugRequest("mono.json", mono));
    run(unplugRequest("cam-0001"));
    run(plugRequest("colour.json", colour));
    EXPECT_EQ(run(ControlRequest{}).reply,
              (ControlReply{true,
                            "cam-0001\tUSB Colour LC130\t0x000a\t1021\tunplugged\n"
                            "cam-0002\tUSB Mono LM030\t0x0013\t507\tplugged\n"
                            "cam-0003\tUSB Colour LC130\t0x000a\t1021\tplugged\n"}));
}

// ---- Server and client ------------------------------------------------------------------------------

class ControlSocketTest : public ::testing::Test {
protected:
    // The handler may run off the test thread, so recorded requests are guarded by the mutex.
    // exchange(false) makes only the next call throw and clears the flag. The reply echoes the
    // camera name so the client can tell which request was answered.
    void SetUp() override {
        std::string error;
        server = ControlServer::listen(dir.path(), kControlSocketName, error);
        ASSERT_TRUE(server) << error;
        ASSERT_TRUE(server->start(
            [this](const ControlRequest& request) {
                if (throwNext.exchange(false)) {
                    throw std::runtime_error("broken handler");
                }
                std::lock_guard lock(mutex);
                received.push_back(request);
                return ControlReply{true, "seen " + request.cameraName};
            },
            error))
            << error;
    }

    // Returns a copy taken under the lock, so the caller never reads the vector while the handler
    // appends.
    std::vector<ControlRequest> requests() {
        std::lock_guard lock(mutex);
        return received;
    }

    // Sends raw bytes and decodes what comes back.
    std::optional<ControlReply> rawExchange(const Bytes& bytes) {
        // Lets tests send bytes the encoder would never produce. It reads the four-byte length,
        // then that many payload bytes, each with a timeout argument of 10000. Any failed step
        // leaves the result nullopt.
        int fd = platform::openDevice(path);
        EXPECT_GE(fd, 0);
        std::optional<ControlReply> reply;
        if (platform::sendAll(fd, bytes.data(), bytes.size())) {
            Bytes length(4);
            if (platform::receiveAll(fd, length.data(), length.size(), 10000)) {
                Bytes payload(platform::getU32(length.data()));
                if (platform::receiveAll(fd, payload.data(), payload.size(), 10000)) {
                    reply = decodeControlReply(payload);
                }
            }
        }
        platform::closeDevice(fd);
        return reply;
    }

    test::TempDir dir;
    std::string path = dir.path() + "/" + kControlSocketName;
    std::mutex mutex;
    std::vector<ControlRequest> received;
    std::atomic<bool> throwNext{false};
    std::unique_ptr<ControlServer> server;  // last, so that it stops before what its handler touches goes
};

// A client that announces a request of 1000 bytes and then sends it a byte every 50 ms, never finishing
// it, until the server is done with it (answers or closes) or the client is destroyed.
class TricklingClient {
public:
    // The descriptor may be negative if connecting fails; trickle checks it before sending.
    explicit TricklingClient(const std::string& path) : fd_(platform::openDevice(path)) {
        thread_ = std::thread([this] { trickle(); });
    }
    // The thread is stopped and joined before the descriptor is closed, so trickle never uses a
    // closed or reused descriptor. Copying is deleted because the thread holds this.
    ~TricklingClient() {
        stop_.store(true);
        thread_.join();
        platform::closeDevice(fd_);
    }
    TricklingClient(const TricklingClient&) = delete;
    TricklingClient& operator=(const TricklingClient&) = delete;

    bool dropped() const { return dropped_.load(); }

private:
    // After the length word, one byte is sent per round, and a 50 ms poll waits for the socket to
    // become readable. Readiness (a reply or a close), an error, or a failed send ends the loop.
    // At this pace the 1000 bytes would take 50 seconds. The result is true if the server ended
    // the connection or sending failed, and false if the destructor stopped a still-live client.
    void trickle() {
        Bytes length = le32(1000);
        bool alive = fd_ >= 0 && platform::sendAll(fd_, length.data(), length.size());
        while (alive && !stop_.load()) {
            std::uint8_t byte = '{';
            pollfd watch{fd_, POLLIN, 0};
            alive = ::send(fd_, &byte, 1, MSG_NOSIGNAL) == 1 && ::poll(&watch, 1, 50) == 0;
        }
        dropped_.store(!alive);
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::thread thread_;
};

// A plug whose text is as large as the biggest model file still fits in one frame. The handler
// sees the requests in the order sent.
TEST_F(ControlSocketTest, ARequestReachesTheHandlerAndItsReplyTheClient) {
    ControlExchange exchange = exchangeControl(path, unplugRequest("cam-0004"));
    EXPECT_EQ(exchange.reply, (ControlReply{true, "seen cam-0004"})) << exchange.error;
    ControlRequest plug = plugRequest("m.json", std::string(kMaxModelFileBytes, 'x'));
    EXPECT_TRUE(exchangeControl(path, plug).reply);
    EXPECT_EQ(requests(), (std::vector<ControlRequest>{unplugRequest("cam-0004"), plug}));
}

// The socket file must be a socket with mode 0600, and a second listen on the same path fails
// while the first server lives. Resetting the server removes the file, after which a client
// reports that nothing answers.
TEST_F(ControlSocketTest, TheSocketIsPrivateTakenOnceAndGoesWithTheServer) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::string error;
    EXPECT_EQ(ControlServer::listen(dir.path(), kControlSocketName, error), nullptr);
    EXPECT_EQ(error, path + " is served by another process");

    server.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    ControlExchange exchange = exchangeControl(path, ControlRequest{});
    EXPECT_FALSE(exchange.reply);
    EXPECT_EQ(exchange.error, "no camsim is running (nothing answers at " + path + ")");
}

// Both an unknown verb and a bare length word above the limit get the same refusal, with no call
// to the handler, and the server keeps serving afterwards.
TEST_F(ControlSocketTest, MalformedRequestsAreAnsweredWithoutReachingTheHandler) {
    EXPECT_EQ(rawExchange(framed(payloadOf({"reboot"}))), (ControlReply{false, "malformed request"}));
    EXPECT_EQ(rawExchange(le32(kMaxControlPayload + 1)), (ControlReply{false, "malformed request"}));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(exchangeControl(path, ControlRequest{}).reply) << "still answering";
}

// A client that trickles its request holds only its own connection, and only up to the request bound.
TEST_F(ControlSocketTest, ATricklingClientHoldsUpNobody) {
    // The list exchange must succeed while the trickler is still connected. The trickler is then
    // expected to be dropped within three times the request timeout.
    TricklingClient trickler(path);
    ControlExchange listed = exchangeControl(path, ControlRequest{});
    EXPECT_TRUE(listed.reply) << listed.error;
    EXPECT_TRUE(testsupport::eventually([&] { return trickler.dropped(); }, 3 * kRequestTimeoutMs))
        << "dropped once its request is overdue";
}

// The reply to this client is larger than the socket holds, and the client never reads it.
TEST_F(ControlSocketTest, AClientThatNeverReadsItsReplyHoldsUpNobody) {
    // Echoing a name of kMaxModelFileBytes makes the reply larger than the socket holds. The
    // second client must still be answered while that write is stuck.
    int fd = platform::openDevice(path);
    ASSERT_GE(fd, 0);
    Bytes request = encodeControlRequest(unplugRequest(std::string(kMaxModelFileBytes, 'n')));
    ASSERT_TRUE(platform::sendAll(fd, request.data(), request.size()));
    ControlExchange listed = exchangeControl(path, ControlRequest{});
    EXPECT_TRUE(listed.reply) << listed.error;
    platform::closeDevice(fd);
}

// More stalled clients than are served at once: they are dropped at their bound, and the others answered.
TEST_F(ControlSocketTest, StalledClientsBeyondTheLimitAreDroppedInTurn) {
    // kMaxClients + 2 trickling clients exceed the number served at once. A further client is
    // still answered, and each trickler is eventually dropped.
    std::vector<std::unique_ptr<TricklingClient>> tricklers;
    for (std::size_t i = 0; i < kMaxClients + 2; ++i) {
        tricklers.push_back(std::make_unique<TricklingClient>(path));
    }
    ControlExchange listed = exchangeControl(path, ControlRequest{});
    EXPECT_TRUE(listed.reply) << listed.error;
    for (const auto& trickler : tricklers) {
        EXPECT_TRUE(testsupport::eventually([&] { return trickler->dropped(); }, 3 * kRequestTimeoutMs));
    }
}

// The exception's message is wrapped into an error reply. The next request reaches the handler
// normally because throwNext was cleared when it fired.
TEST_F(ControlSocketTest, WhatTheHandlerThrowsIsAnsweredAsAnError) {
    throwNext.store(true);
    ControlExchange failed = exchangeControl(path, unplugRequest("cam-0001"));
    EXPECT_EQ(failed.reply, (ControlReply{false, "cannot carry out the request: broken handler"}))
        << failed.error;
    ControlExchange next = exchangeControl(path, unplugRequest("cam-0002"));
    EXPECT_EQ(next.reply, (ControlReply{true, "seen cam-0002"})) << next.error;
}

}  // namespace
}  // namespace camsim
