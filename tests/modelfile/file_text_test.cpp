// Reading a named file's text: only regular files, never more than the cap, never waiting on a FIFO.
#include "modelfile/file_text.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fifo_guard.h"
#include "test_support.h"

namespace modelfile {
namespace {

// The cap every read here passes; the expected error texts spell it as 64 bytes, so changing it
// means changing them too.
constexpr std::size_t kCap = 64;

// Each test constructs its own fixture, and with it its own TempDir.
class FileTextTest : public ::testing::Test {
protected:
    // The temporary ofstream is destroyed, and so flushed and closed, at the end of the statement,
    // so the file is complete before anything reads it.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir.file(name);
        std::ofstream(path) << text;
        return path;
    }
    FileText read(const std::string& path) { return readFileText(path, kCap, "a test file"); }

    testsupport::TempDir dir;
};

TEST_F(FileTextTest, ReadsARegularFileUpToTheCap) {
    // An empty file, a short text and a file of exactly kCap bytes: a file as large as the cap is
    // still read.
    for (const std::string& text : {std::string(), std::string("{}\n"), std::string(kCap, 'x')}) {
        FileText result = read(write("file", text));
        EXPECT_EQ(result.text, text) << result.error;
        EXPECT_EQ(result.error, "");
    }
}

TEST_F(FileTextTest, AFileAboveTheCapIsRefused) {
    // 65 bytes, one over the cap, is the smallest size that must be refused.
    std::string path = write("large", std::string(kCap + 1, 'x'));
    FileText result = read(path);
    EXPECT_FALSE(result.text);
    EXPECT_EQ(result.error, path + ": larger than a test file can be (64 bytes)");
}

// A file whose size is not known beforehand (the files of /proc say 0) is still held to the cap.
TEST_F(FileTextTest, TheCapHoldsForAFileOfUnknownSize) {
    FileText result = readFileText("/proc/self/maps", kCap, "a test file");
    EXPECT_FALSE(result.text);
    EXPECT_EQ(result.error, "/proc/self/maps: larger than a test file can be (64 bytes)");
}

TEST_F(FileTextTest, WhatIsNoRegularFileIsRefused) {
    std::string fifo = dir.file("fifo");
    // With no writer, opening a FIFO for reading blocks under POSIX, so each read runs inside
    // returnsWithoutAWriter.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
        std::string error;
    };
    for (const Case& c : {Case{"a directory", dir.path(), dir.path() + ": not a regular file"},
                          Case{"a device", "/dev/zero", "/dev/zero: not a regular file"},
                          Case{"a FIFO", fifo, fifo + ": not a regular file"},
                          Case{"a missing file", dir.file("absent"),
                               dir.file("absent") + ": cannot open: No such file or directory"}}) {
        SCOPED_TRACE(c.what);
        FileText result;
        EXPECT_TRUE(testsupport::returnsWithoutAWriter(c.path, [&] { result = read(c.path); }));
        EXPECT_FALSE(result.text);
        EXPECT_EQ(result.error, c.error);
    }
}

// 1536 bytes is one and a half KiB, so no unit divides it; 64 KiB divides by 1024 but not by 1024
// * 1024.
TEST(SizeText, NamesTheLargestUnitThatDividesIt) {
    EXPECT_EQ(sizeText(1024 * 1024), "1 MiB");
    EXPECT_EQ(sizeText(64 * 1024), "64 KiB");
    EXPECT_EQ(sizeText(1536), "1536 bytes");
    EXPECT_EQ(sizeText(100), "100 bytes");
}

}  // namespace
}  // namespace modelfile
