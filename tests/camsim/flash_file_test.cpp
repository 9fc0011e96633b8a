// The flash file: created from a fresh image, loaded when present, refused when it is something else,
// replaced whole.
#include "camsim/flash_file.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "camsim_requests.h"
#include "fifo_guard.h"

namespace camsim {
namespace {

using test::PrintTo;

// Each byte is seed + 3 * index + block number, modulo 256, so images made from different seeds
// differ in every byte.
FlashImage imageOf(std::uint8_t seed) {
    FlashImage image;
    for (std::size_t b = 0; b < image.size(); ++b) {
        for (std::size_t i = 0; i < kFlashBlockSize; ++i) {
            image[b][i] = static_cast<std::uint8_t>(seed + i * 3 + b);
        }
    }
    return image;
}

// Lists only the entry names; the order from directory_iterator is unspecified, which does not
// matter while the directory holds a single entry.
std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename());
    }
    return names;
}

// Each test gets its own temporary directory, and the flash path lies inside it.
class FlashFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.path() + "/cam.flash";
    FlashImage fresh = imageOf(1);
};

TEST_F(FlashFileTest, AMissingFileIsCreatedFromTheFreshImage) {
    FlashFileResult opened = openFlashFile(path, fresh);
    ASSERT_TRUE(opened.image) << opened.error;
    EXPECT_EQ(*opened.image, fresh);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The created file is one full image of 50688 bytes, readable and writable by its owner only.
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), kFlashBlockCount * kFlashBlockSize);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The reopen offers a different fresh image, so a matching result shows that the stored file
    // was read.
    FlashFileResult reopened = openFlashFile(path, imageOf(2));
    ASSERT_TRUE(reopened.image) << reopened.error;
    EXPECT_EQ(*reopened.image, fresh) << "an existing file wins over the fresh image";
}

TEST_F(FlashFileTest, SaveReplacesTheWholeFileAndLeavesNothingBeside) {
    ASSERT_EQ(saveFlashFile(path, fresh), std::nullopt);
    FlashImage changed = imageOf(9);
    ASSERT_EQ(saveFlashFile(path, changed), std::nullopt);
    EXPECT_EQ(openFlashFile(path, fresh).image, changed);
    // After two saves, the directory holds only the flash file, with no temporary file left beside
    // it.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"cam.flash"});
}

TEST_F(FlashFileTest, SaveIntoAMissingDirectoryFailsNamingThePath) {
    std::string lost = dir.path() + "/gone/cam.flash";
    EXPECT_EQ(saveFlashFile(lost, fresh),
              lost + ": cannot create a temporary file beside it: No such file or directory");
    // Opening a missing file creates it the way a save does, so it fails with the same message.
    FlashFileResult opened = openFlashFile(lost, fresh);
    EXPECT_FALSE(opened.image);
    EXPECT_EQ(opened.error, lost + ": cannot create a temporary file beside it: No such file or directory");
}

struct SizeCase {
    const char* name;
    std::size_t size;
};

class WrongFlashFileTest : public FlashFileTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WrongFlashFileTest, IsRefusedAndLeftAsItIs) {
    std::vector<char> content(GetParam().size, 'x');
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    FlashFileResult opened = openFlashFile(path, fresh);
    EXPECT_FALSE(opened.image);
    // The message gives the expected size, not the size found.
    EXPECT_EQ(opened.error, path + ": not a flash image (a file of 50688 bytes)");
    EXPECT_EQ(std::filesystem::file_size(path), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WrongFlashFileTest,
                         ::testing::Values(SizeCase{"Empty", 0}, SizeCase{"OneByteShort", 50687},
                                           SizeCase{"OneByteLong", 50689}),
                         test::caseName<SizeCase>);

// A directory at the path is refused with the same message as a file of the wrong size.
TEST_F(FlashFileTest, ADirectoryIsNoFlashImage) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    FlashFileResult opened = openFlashFile(path, fresh);
    EXPECT_FALSE(opened.image);
    EXPECT_EQ(opened.error, path + ": not a flash image (a file of 50688 bytes)");
}

// Nobody writes to the FIFO: opening it must not wait for a writer.
TEST_F(FlashFileTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FlashFileResult opened;
    EXPECT_TRUE(testsupport::returnsWithoutAWriter(path, [&] { opened = openFlashFile(path, fresh); }));
    EXPECT_FALSE(opened.image);
    EXPECT_EQ(opened.error, path + ": not a flash image (a file of 50688 bytes)");
    struct stat info {};
    // lstat looks at the path itself, so this shows the FIFO is still there and has not been
    // replaced by a regular file.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it is";
}

}  // namespace
}  // namespace camsim
