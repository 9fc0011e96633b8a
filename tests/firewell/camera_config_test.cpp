// Which model files describe the cameras: the environment variable first, then the file in the runtime
// directory, otherwise none.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "camera_config.h"
#include "camera_set.h"
#include "fifo_guard.h"
#include "firewell_models.h"
#include "test_support.h"

namespace firewell {
namespace {

using Paths = std::vector<std::string>;

// The last case shows that leading, doubled and trailing colons all leave empty parts, and these
// are dropped, so ":a.json::b.json:" gives just two paths.
TEST(FirewellConfig, PathListSplitsAtColonsAndSkipsEmptyParts) {
    struct Case {
        const char* value;
        Paths paths;
    };
    for (const Case& c :
         {Case{"", {}}, Case{"a.json", {"a.json"}}, Case{"/m/a.json:b.json", {"/m/a.json", "b.json"}},
          Case{":a.json::b.json:", {"a.json", "b.json"}}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(splitPathList(c.value), c.paths);
    }
}

TEST(FirewellConfig, CamerasFileListsOnePathALine) {
    // Each line is trimmed of spaces, tabs and the carriage return, and blank lines and lines
    // starting with # are skipped. A relative path is placed under the runtime directory passed as
    // the second argument, so rel/two.json becomes /rt/rel/two.json.
    EXPECT_EQ(parseCamerasFile("  /abs/one.json \n# a comment\n\n\trel/two.json\r\n#/skipped.json", "/rt"),
              (Paths{"/abs/one.json", "/rt/rel/two.json"}));
    EXPECT_EQ(parseCamerasFile("", "/rt"), Paths{});
}

class FirewellConfiguredModels : public testing::Test {
protected:
    testsupport::TempDir dir;
    // Members are built in declaration order, so dir exists before runtime asks it for the rt
    // path; relative entries in the cameras file resolve against this directory.
    testsupport::ScopedEnv runtime{"LINKWELL_RUNTIME_DIR", dir.file("rt")};
    // The variable starts out empty, which by the selection rules means no cameras, so a test that
    // wants the cameras file must call unsetVariable first.
    testsupport::ScopedEnv cameras{kCamerasVariable, ""};

    void unsetVariable() { ::unsetenv(kCamerasVariable); }
    void writeCamerasFile(const std::string& text) {
        const auto folder = dir.file("rt");
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::ofstream(folder + "/" + kCamerasFileName) << text;
    }
};

TEST_F(FirewellConfiguredModels, SelectionOrder) {
    struct Case {
        const char* what;
        std::optional<std::string> variable;  // nullopt: not set
        std::optional<std::string> file;      // nullopt: no cameras file
        Paths paths;
    };
    const std::string rt = dir.file("rt");
    for (const Case& c : {
             Case{"the variable wins over the file",
                  "/m/a.json:/m/b.json",
                  "/m/c.json\n",
                  {"/m/a.json", "/m/b.json"}},
             Case{"an empty variable means no cameras", "", "/m/c.json\n", {}},
             Case{"the file when the variable is not set",
                  std::nullopt,
                  "/m/c.json\nd.json\n",
                  {"/m/c.json", rt + "/d.json"}},
             Case{"neither: no cameras", std::nullopt, std::nullopt, {}},
         }) {
        SCOPED_TRACE(c.what);
        // The previous case's file is removed first so that a case without a file really has none;
        // on a missing file std::remove just fails, which is ignored.
        std::remove((rt + "/" + kCamerasFileName).c_str());
        if (c.file) {
            writeCamerasFile(*c.file);
        }
        if (c.variable) {
            ::setenv(kCamerasVariable, c.variable->c_str(), 1);
        } else {
            unsetVariable();
        }
        EXPECT_EQ(configuredModelFiles(), c.paths);
    }
}

// The cameras file is read only when it is a regular file of at most kMaxCamerasFileBytes; anything else
// gives no cameras at once, never waiting on a FIFO or reading a device without end.
TEST_F(FirewellConfiguredModels, ACamerasFileThatIsNoRegularFileOrTooLargeGivesNoCameras) {
    unsetVariable();
    const std::string file = dir.file("rt") + "/" + kCamerasFileName;
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // The file in the third case is the ten bytes of "/m/a.json\n" plus kMaxCamerasFileBytes
    // filler bytes, so it is ten bytes over the cap even though its first line names a model.
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a file above the cap",
         [&] { writeCamerasFile("/m/a.json\n" + std::string(kMaxCamerasFileBytes, '#')); }},
    };
    // This creates the rt folder once, so mkfifo and create_symlink in the cases have a directory
    // to place the file in.
    writeCamerasFile("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // mkfifo and create_symlink fail when the name already exists, so the previous case's file
        // goes first.
        std::filesystem::remove(file);
        c.make();
        // The sentinel entry means an empty result can only come from configuredModelFiles having
        // returned and assigned.
        Paths paths{"unread"};
        EXPECT_TRUE(testsupport::returnsWithoutAWriter(file, [&] { paths = configuredModelFiles(); }));
        EXPECT_EQ(paths, Paths{});
    }
}

// Model files named by the variable are read the same way: a FIFO or a device is left out at once.
TEST_F(FirewellConfiguredModels, ModelFilesThatAreNoRegularFilesAreLeftOut) {
    const std::string fifo = dir.file("fifo.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string model = test::writeModel(dir.path(), "small.json", test::smallModel());
    std::size_t served = 0;
    EXPECT_TRUE(testsupport::returnsWithoutAWriter(fifo, [&] {
        // The set is given a FIFO, a device and one real model, and its construction must come
        // back while no writer has opened the FIFO.
        served = CameraSet({fifo, "/dev/zero", model}).size();
    }));
    EXPECT_EQ(served, 1u) << "only the regular model file";
}

}  // namespace
}  // namespace firewell
