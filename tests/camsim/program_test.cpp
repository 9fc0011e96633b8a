// The camsim program run as the operator runs it.
#include <csignal>
#include <fstream>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "camsim/camera_state.h"
#include "camsim_requests.h"
#include "device_handle.h"
#include "platform/device_socket.h"

// Declared so that posix_spawn hands the child this process's environment, which includes the
// runtime directory variable that ProgramTest sets before any Program is built.
extern char** environ;

namespace camsim {
namespace {

using test::Bytes;
using test::commandInput;
using test::PrintTo;
using test::replyInput;

// Bounds each one-byte wait in readByte and the exit wait in the FIFO test, so a program that
// hangs ends a read or a test after 10 s rather than blocking it.
constexpr int kOutputWaitMs = 10000;

// A running camsim with its standard output and error on pipes.
class Program {
public:
    // Both pipes are close-on-exec, but the dup2 file actions give the child plain copies on its
    // standard output and error, which survive the exec while the original pipe descriptors are
    // closed in the child.
    explicit Program(const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        // On failure pid_ stays -1, so started() reports false.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The binary path is argv[0], followed by the test's arguments.
        std::vector<std::string> all = {CAMSIM_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // The pointers point into the strings of `all`, which must live until posix_spawn returns;
        // they do, since `all` lives to the end of the constructor.
        std::vector<char*> argv;
        for (auto& argument : all) {
            argv.push_back(argument.data());
        }
        // posix_spawn needs argv to end with a null pointer.
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, CAMSIM_BINARY, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        // The parent has already closed its copies of the write ends, so once the child exits,
        // reads here reach end of file instead of waiting out kOutputWaitMs.
        out_ = out[0];
        err_ = err[0];
    }
    // Kills and reaps a child that is still tracked; finish and exitWithin set pid_ to -1 so an
    // ended child is not signalled again.
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    // A copy would kill the same child and close the same descriptors twice.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }

    // Standard output up to and including the `count`-th newline (less if the output ends first).
    std::string readLines(int count) {
        // Reads one byte at a time so nothing past the last wanted newline is taken from the pipe
        // and the next call still sees it; for example, readLines(2) on "a\nb\nc" returns "a\nb\n"
        // and leaves "c".
        std::string text;
        while (count > 0) {
            char byte = 0;
            if (!readByte(out_, byte)) {
                break;
            }
            text += byte;
            // Only newlines count down, so a final line without a newline is returned only when
            // the output ends or pauses for kOutputWaitMs.
            count -= byte == '\n' ? 1 : 0;
        }
        return text;
    }

    // Sends `signal` (none: 0) and waits for the exit; the exit status, or -1 when it did not exit normally.
    int finish(int signal = 0) {
        // With 0 no signal is sent, so this waits for the program to end by itself.
        if (signal != 0) {
            ::kill(pid_, signal);
        }
        int status = 0;
        // Blocks without a limit; pid_ is then cleared so the destructor does not kill a reaped
        // process.
        pid_t waited = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // A process ended by a signal gives -1, so a test expecting 0 after SIGTERM shows that the
        // program caught the signal and exited normally.
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits up to `timeoutMs` for the program to end by itself; its exit status, or -1 when it is still
    // running (it is then killed) or did not exit normally.
    int exitWithin(int timeoutMs) {
        int status = 0;
        // Polls a non-blocking waitpid until it reaps this child or timeoutMs passes.
        bool ended =
            testsupport::eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs);
        if (!ended) {
            return -1;  // the destructor kills it
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Both read until end of file or until a gap of kOutputWaitMs with no byte.
    std::string restOfError() { return readAll(err_); }
    std::string restOfOutput() { return readAll(out_); }

private:
    // False on a poll timeout or error, on end of file (poll reports the hang-up, read returns 0)
    // or on a failed read.
    static bool readByte(int fd, char& byte) {
        pollfd watch{fd, POLLIN, 0};
        return ::poll(&watch, 1, kOutputWaitMs) > 0 && ::read(fd, &byte, 1) == 1;
    }
    static std::string readAll(int fd) {
        std::string text;
        char byte = 0;
        while (readByte(fd, byte)) {
            text += byte;
        }
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// What runToEnd gathers: the exit status from finish (-1 for an abnormal end) and the whole of
// both streams.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// For commands that end by themselves: all of standard output is read, then all of standard error,
// then the program is reaped.
Outcome runToEnd(const std::vector<std::string>& arguments) {
    Program program(arguments);
    // EXPECT rather than ASSERT so that a failed start still returns an Outcome, whose checks then
    // fail.
    EXPECT_TRUE(program.started());
    std::string out = program.restOfOutput();
    std::string err = program.restOfError();
    return {program.finish(), out, err};
}

class ProgramTest : public ::testing::Test {
protected:
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when its path is returned.
    std::string writeFile(const std::string& name, const std::string& text) {
        std::string path = dir.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // Must be declared first: the members below are initialised in declaration order and are built
    // from its path.
    test::TempDir dir;
    // The program keeps its flash files in the runtime directory unless told otherwise.
    std::string runtime = dir.path() + "/runtime";
    // Set before any Program starts, so every child, servers and control commands alike, uses this
    // runtime directory.
    testsupport::ScopedEnv runtimeVariable{"LINKWELL_RUNTIME_DIR", runtime};
    // Not created beforehand; failure tests check that the program did not create it.
    std::string devices = dir.path() + "/devices";
    std::string flash = dir.path() + "/flash";
    std::string colour = CAMSIM_MODEL_DIR "/colour.json";
    std::string mono = CAMSIM_MODEL_DIR "/mono.json";
    // The mono model's flash file name, built like the colour one checked later: four hex digits
    // of the model code, a dash, the decimal serial.
    std::string monoFlash = "0013-507.flash";
};

TEST_F(ProgramTest, ServesOneCameraPerModelUntilTerminated) {
    // Cameras are named cam-0001, cam-0002 in the order the model files are given.
    Program program({"--device-dir", devices, colour, mono});
    ASSERT_TRUE(program.started());
    // Waiting for both announcement lines first lets the test go on once the program has reported
    // both cameras.
    EXPECT_EQ(program.readLines(2),
              "cam-0001 USB Colour LC130 model 0x000a serial 1021\n"
              "cam-0002 USB Mono LM030 model 0x0013 serial 507\n");
    EXPECT_EQ(platform::listDeviceSockets(devices),
              (std::vector<std::string>{devices + "/cam-0001", devices + "/cam-0002"}));

    // Drives the device through the raw platform calls instead of test::Handle: a command write,
    // then a reply read into a buffer of kReplySize.
    int handle = platform::openDevice(devices + "/cam-0002");
    Bytes identificationRead = commandInput({0, 11, 0, 0, 64});
    Bytes readReply = replyInput();
    Bytes reply(kReplySize);
    EXPECT_TRUE(platform::deviceControl(handle, platform::kIoctlWriteCommand, identificationRead.data(),
                                        static_cast<std::uint32_t>(identificationRead.size()), nullptr, 0,
                                        nullptr));
    EXPECT_TRUE(platform::deviceControl(handle, platform::kIoctlReadReply, readReply.data(),
                                        static_cast<std::uint32_t>(readReply.size()), reply.data(),
                                        kReplySize, nullptr));
    platform::closeDevice(handle);
    // Compares the five bytes from offset 3 of the reply.
    EXPECT_EQ(Bytes(reply.begin() + 3, reply.begin() + 8), (Bytes{0x00, 0x13, 0x00, 0x01, 0xFB}));

    // SIGTERM must give exit status 0 and remove every device socket.
    EXPECT_EQ(program.finish(SIGTERM), 0);
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
}

TEST_F(ProgramTest, FastStreamServesEveryTransferAsSoonAsItIsRead) {
    // A frame rate of 1 makes any pacing visible: without --fast-stream the 1000-frame read below
    // could not finish in time.
    std::string slow = writeFile("slow.json", R"({"name": "Slow camera", "modelCode": 9, "serial": 1,
        "firmwareVersion": 3, "frameRate": 1})");
    Program program({"--fast-stream", "--device-dir", devices, slow});
    ASSERT_EQ(program.readLines(1), "cam-0001 Slow camera model 0x0009 serial 1\n");
    test::Handle handle(devices + "/cam-0001");
    // 1000 frames at 1 frame a second would take 1000 s; the read waits 10 s at most.
    ASSERT_TRUE(handle.startStream(test::streamRequestInput(16, 6, 1, 1000, 3)));
    // 16 bytes times 6 lines times 1000 frames, 96000 bytes, the whole transfer the request asks
    // for.
    std::optional<Bytes> transfer = handle.readVideo(16 * 6 * 1000);
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->size(), 16u * 6u * 1000u);
    EXPECT_EQ(program.finish(SIGTERM), 0);
}

TEST_F(ProgramTest, PresetsWrittenToTheCameraSurviveARestart) {
    Bytes presets = {1, 0, 0x80, 0x02};
    {
        Program program({"--device-dir", devices, "--flash-dir", flash, mono});
        ASSERT_EQ(program.readLines(1), "cam-0001 USB Mono LM030 model 0x0013 serial 507\n");
        test::Handle handle(devices + "/cam-0001");
        ASSERT_TRUE(handle.writeFlashStart(1, presets));
        EXPECT_EQ(program.finish(SIGTERM), 0);
    }
    // The "--flash-dir=" form here, and the separate-argument form above, must name the same
    // directory.
    Program program({"--device-dir", devices, "--flash-dir=" + flash, mono});
    ASSERT_EQ(program.readLines(1), "cam-0001 USB Mono LM030 model 0x0013 serial 507\n");
    test::Handle handle(devices + "/cam-0001");
    std::optional<Bytes> read = handle.readFlashStart(1);
    ASSERT_TRUE(read);
    // The byte after the four written ones reads 0xFF, so only the written bytes changed.
    EXPECT_EQ(Bytes(read->begin(), read->begin() + 5), (Bytes{1, 0, 0x80, 0x02, 0xFF}));
}

TEST_F(ProgramTest, FlashFilesLiveInTheRuntimeDirectoryUnlessGiven) {
    Program program({"--device-dir", devices, colour, mono});
    ASSERT_EQ(program.readLines(2),
              "cam-0001 USB Colour LC130 model 0x000a serial 1021\n"
              "cam-0002 USB Mono LM030 model 0x0013 serial 507\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(runtime + "/flash/000a-1021.flash"));
    EXPECT_TRUE(std::filesystem::is_regular_file(runtime + "/flash/" + monoFlash));
    // The runtime flash directory is created with exactly owner read, write and execute.
    EXPECT_EQ(std::filesystem::status(runtime + "/flash").permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(program.finish(SIGTERM), 0);
}

TEST_F(ProgramTest, AFlashFileThatIsNoFlashImageStopsIt) {
    // The flash directory must exist before writeFile can put a file in it.
    ASSERT_EQ(::mkdir(flash.c_str(), 0700), 0);
    std::string broken = writeFile("flash/" + monoFlash, "short");
    // A 5-byte file in place of the mono flash file must make the program exit 1 before it creates
    // any device socket.
    Outcome outcome = runToEnd({"--device-dir", devices, "--flash-dir", flash, mono});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "camsim: " + broken + ": not a flash image (a file of 50688 bytes)\n");
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
}

// A FIFO in place of the flash file stops the program at once, before the stop signals are taken over
// for serving: it never waits for a writer.
TEST_F(ProgramTest, AFlashFileThatIsAFifoStopsIt) {
    ASSERT_EQ(::mkdir(flash.c_str(), 0700), 0);
    std::string fifo = flash + "/" + monoFlash;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // exitWithin rather than runToEnd: finish waits without a limit, so a program that blocked
    // opening the FIFO would hang the test, while exitWithin gives -1 and the destructor kills it.
    Program program({"--device-dir", devices, "--flash-dir", flash, mono});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.exitWithin(kOutputWaitMs), 1);
    EXPECT_EQ(program.restOfError(), "camsim: " + fifo + ": not a flash image (a file of 50688 bytes)\n");
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
}

TEST_F(ProgramTest, RefusedFlashDirectoryIsReported) {
    std::string missingParent = dir.path() + "/no/such";
    Outcome outcome = runToEnd({"--device-dir", devices, "--flash-dir", missingParent, mono});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "camsim: cannot create " + missingParent + ": No such file or directory\n");
    // The devices directory is not created, so the flash directory is set up before the device
    // directory.
    EXPECT_FALSE(std::filesystem::exists(devices));
}

TEST_F(ProgramTest, InterruptStopsItCleanly) {
    // The "--device-dir=" form; SIGINT must end the program like SIGTERM, with status 0 and no
    // sockets left.
    Program program({"--device-dir=" + devices, mono});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.readLines(1), "cam-0001 USB Mono LM030 model 0x0013 serial 507\n");
    EXPECT_EQ(program.finish(SIGINT), 0);
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
}

TEST_F(ProgramTest, MalformedModelFailsBeforeServingAnything) {
    std::string broken =
        writeFile("broken.json", R"({"name": "n", "modelCode": 1, "serial": -4, "firmwareVersion": 1})");
    // The valid colour model comes first, yet nothing is announced and no device directory is
    // made, so every model is checked before any camera is served.
    Outcome outcome = runToEnd({"--device-dir", devices, colour, broken});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "camsim: " + broken + ": field 'serial' must be 0..16777215\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(std::filesystem::exists(devices));
}

TEST_F(ProgramTest, MissingModelFileIsNamed) {
    std::string absent = dir.path() + "/absent.json";
    Outcome outcome = runToEnd({"--device-dir", devices, absent});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "camsim: " + absent + ": cannot open: No such file or directory\n");
}

TEST_F(ProgramTest, RefusedDeviceDirectoryIsReported) {
    std::string missingParent = dir.path() + "/no/such";
    Outcome outcome = runToEnd({"--device-dir", missingParent, colour});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "camsim: cannot create " + missingParent + ": No such file or directory\n");
    EXPECT_EQ(outcome.out, "");
}

// ---- Commands to the running camsim ----------------------------------------------------------------

class ControlCommandTest : public ProgramTest {
protected:
    // The control socket lives in the runtime directory, so each runtime directory has at most one
    // server.
    std::string control = runtime + "/camsim.control";
};

TEST_F(ControlCommandTest, PlugListAndUnplugCamerasWhileItServes) {
    Program program({"--device-dir", devices, colour});
    ASSERT_EQ(program.readLines(1), "cam-0001 USB Colour LC130 model 0x000a serial 1021\n");
    struct stat info {};
    ASSERT_EQ(::lstat(control.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Only the owner may read or write the control socket.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second camsim run with "plug" acts as a client of the serving one: it prints the new
    // camera's name, and the server prints the full announcement line.
    Outcome plugged = runToEnd({"plug", mono});
    EXPECT_EQ(plugged.exitCode, 0) << plugged.err;
    EXPECT_EQ(plugged.out, "cam-0002\n");
    EXPECT_EQ(program.readLines(1), "cam-0002 USB Mono LM030 model 0x0013 serial 507\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(runtime + "/flash/" + monoFlash));

    // unplug prints nothing on success; the server reports it, and only cam-0002's socket remains.
    Outcome unplugged = runToEnd({"unplug", "cam-0001"});
    EXPECT_EQ(unplugged.exitCode, 0) << unplugged.err;
    EXPECT_EQ(unplugged.out, "");
    EXPECT_EQ(program.readLines(1), "cam-0001 unplugged\n");
    EXPECT_EQ(platform::listDeviceSockets(devices), std::vector<std::string>{devices + "/cam-0002"});

    // list is tab-separated and still shows the unplugged camera, marked as unplugged.
    Outcome listed = runToEnd({"list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "cam-0001\tUSB Colour LC130\t0x000a\t1021\tunplugged\n"
              "cam-0002\tUSB Mono LM030\t0x0013\t507\tplugged\n");
    EXPECT_EQ(listed.err, "");

    EXPECT_EQ(program.finish(SIGTERM), 0);
    // Ending the server removes the control socket as well as the device sockets.
    EXPECT_FALSE(std::filesystem::exists(control));
    EXPECT_TRUE(platform::listDeviceSockets(devices).empty());
}

TEST_F(ControlCommandTest, AnUnpluggedModelPluggedAgainKeepsItsFlash) {
    Program program({"--device-dir", devices, mono});
    ASSERT_EQ(program.readLines(1), "cam-0001 USB Mono LM030 model 0x0013 serial 507\n");
    {
        // The scope closes the connection before the camera is unplugged.
        test::Handle handle(devices + "/cam-0001");
        ASSERT_TRUE(handle.writeFlashStart(1, {9, 8, 7}));
    }
    ASSERT_EQ(runToEnd({"unplug", "cam-0001"}).exitCode, 0);
    // The replugged model gets a new name, cam-0002, but the same flash file, since the file name
    // comes from the model code and serial.
    ASSERT_EQ(runToEnd({"plug", mono}).out, "cam-0002\n");
    test::Handle handle(devices + "/cam-0002");
    std::optional<Bytes> read = handle.readFlashStart(1);
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes(read->begin(), read->begin() + 4), (Bytes{9, 8, 7, 0xFF}));
}

struct ControlErrorCase {
    const char* name;
    std::vector<std::string> arguments;  // `DIR` stands for the test's directory
    std::string expectedError;
};

class ControlErrorTest : public ControlCommandTest, public ::testing::WithParamInterface<ControlErrorCase> {
protected:
    // Replaces each "DIR" in turn, searching from the start each time; for example
    // "DIR/broken.json" becomes dir.path() + "/broken.json".
    std::string expanded(std::string text) {
        for (auto at = text.find("DIR"); at != std::string::npos; at = text.find("DIR")) {
            text.replace(at, 3, dir.path());
        }
        return text;
    }
};

TEST_P(ControlErrorTest, IsReportedAndExitsOne) {
    // Written in every case, though only BadModelFile uses it.
    writeFile("broken.json", R"({"name": "n", "modelCode": 1, "serial": -4, "firmwareVersion": 1})");
    Program program({"--device-dir", devices, mono});
    ASSERT_EQ(program.readLines(1), "cam-0001 USB Mono LM030 model 0x0013 serial 507\n");
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(expanded(argument));
    }
    Outcome outcome = runToEnd(arguments);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "camsim: " + expanded(GetParam().expectedError) + "\n");
    EXPECT_EQ(outcome.out, "");
    // A failed command leaves the served camera and its socket as they were.
    EXPECT_EQ(platform::listDeviceSockets(devices), std::vector<std::string>{devices + "/cam-0001"});
}

// ModelOfACameraServed plugs the mono model that cam-0001 already serves and is refused because
// its flash file is in use.
INSTANTIATE_TEST_SUITE_P(
    Commands, ControlErrorTest,
    ::testing::Values(ControlErrorCase{"UnknownCamera", {"unplug", "cam-0002"}, "no camera cam-0002"},
                      ControlErrorCase{"BadModelFile",
                                       {"plug", "DIR/broken.json"},
                                       "DIR/broken.json: field 'serial' must be 0..16777215"},
                      ControlErrorCase{"MissingModelFile",
                                       {"plug", "DIR/absent.json"},
                                       "DIR/absent.json: cannot open: No such file or directory"},
                      ControlErrorCase{
                          "ModelOfACameraServed",
                          {"plug", CAMSIM_MODEL_DIR "/mono.json"},
                          "DIR/runtime/flash/0013-507.flash is already the flash of DIR/devices/cam-0001"}),
    test::caseName<ControlErrorCase>);

// With no server, each command fails with exit 1 and names the control socket path.
TEST_F(ControlCommandTest, WithoutARunningCamsimCommandsFail) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"list"}, {"unplug", "cam-0001"}, {"plug", mono}}) {
        Outcome outcome = runToEnd(arguments);
        EXPECT_EQ(outcome.exitCode, 1) << arguments.front();
        EXPECT_EQ(outcome.err, "camsim: no camsim is running (nothing answers at " + control + ")\n");
    }
}

TEST_F(ControlCommandTest, OneCamsimServesARuntimeDirectory) {
    Program program({"--device-dir", devices, mono});
    ASSERT_EQ(program.readLines(1), "cam-0001 USB Mono LM030 model 0x0013 serial 507\n");
    // A second server with its own device directory is refused because the runtime directory, and
    // so the control socket, is shared.
    Outcome second = runToEnd({"--device-dir", dir.path() + "/other", colour});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, "camsim: " + control + " is served by another process\n");
    // The first server still answers after the refused start.
    EXPECT_EQ(runToEnd({"list"}).out, "cam-0001\tUSB Mono LM030\t0x0013\t507\tplugged\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string expectedFirstLine;
};

// No ProgramTest fixture: the model files named here do not exist, yet the expected errors concern
// the arguments, so arguments are checked before any model is opened.
class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, BadArgumentsGiveUsageAndExitTwo) {
    Outcome outcome = runToEnd(GetParam().arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    // Compares the first line including its newline; if there is no newline, npos + 1 wraps to 0
    // and the empty string fails the check.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), GetParam().expectedFirstLine);
    EXPECT_NE(
        outcome.err.find("usage: camsim [--device-dir DIR] [--flash-dir DIR] [--fast-stream] MODEL.json"),
        std::string::npos);
}

// DirectoryOptionWithSuffix checks that an option name is matched whole, so "--flash-directory" is
// not taken for "--flash-dir".
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageTest,
    ::testing::Values(
        UsageCase{"NoModel", {}, "camsim: no model file given\n"},
        UsageCase{"OnlyDirectory", {"--device-dir", "/tmp/x"}, "camsim: no model file given\n"},
        UsageCase{
            "DirectoryWithoutValue", {"m.json", "--device-dir"}, "camsim: --device-dir needs a directory\n"},
        UsageCase{"UnknownOption", {"--verbose", "m.json"}, "camsim: unknown option --verbose\n"},
        UsageCase{"FlashDirectoryWithoutValue",
                  {"m.json", "--flash-dir"},
                  "camsim: --flash-dir needs a directory\n"},
        UsageCase{"DirectoryOptionWithSuffix",
                  {"--flash-directory", "d", "m.json"},
                  "camsim: unknown option --flash-directory\n"},
        UsageCase{"PlugWithoutModel", {"plug"}, "camsim: plug needs a model file\n"},
        UsageCase{"PlugOfTwoModels", {"plug", "a.json", "b.json"}, "camsim: plug needs a model file\n"},
        UsageCase{"UnplugWithoutCamera", {"unplug"}, "camsim: unplug needs a camera name\n"},
        UsageCase{"ListWithArgument", {"list", "all"}, "camsim: list takes no arguments\n"}),
    test::caseName<UsageCase>);

TEST_F(ProgramTest, HelpPrintsUsage) {
    Outcome outcome = runToEnd({"--help"});
    EXPECT_EQ(outcome.exitCode, 0);
    // rfind at position 0 tests that standard output starts with the usage line.
    EXPECT_EQ(outcome.out.rfind("usage: camsim [--device-dir DIR] [--flash-dir DIR] [--fast-stream] "
                                "MODEL.json [MODEL.json ...]\n",
                                0),
              0u);
    EXPECT_EQ(outcome.err, "");
}

}  // namespace
}  // namespace camsim
