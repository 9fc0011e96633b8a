/*
 * Tests platform::trace, which formats printf-style text and writes it to the sink LINKWELL_TRACE
 * names: appended to that file, to stderr for the word stderr, and nowhere when empty. Also tests
 * platform::pauseScale, which reads LINKWELL_PAUSE_SCALE, accepting zero and positive numbers and
 * answering 1.0 for empty, negative or word text. Finally, pauseMs must not sleep under a scale of
 * 0.
 */
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/pause.h"
#include "platform/trace.h"
#include "test_support.h"

namespace {

// Each case runs in its own process, so the sink and the scale are read afresh from the environment.

TEST(Trace, AppendsFormattedTextsToTheFileNamed) {
    testsupport::TempDir dir;
    std::string file = dir.file("trace.log");
    { std::ofstream(file) << "earlier\n"; }
    testsupport::ScopedEnv env("LINKWELL_TRACE", file);
    // %x gives lowercase hex with no prefix, and \r\n passes through unchanged.
    platform::trace("open %s index %d code %x\r\n", "cam-0001", 3, 0x7a);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_EQ(text.str(), "earlier\nopen cam-0001 index 3 code 7a\r\n");
}

TEST(Trace, DiscardedWhenUnset) {
    testsupport::ScopedEnv env("LINKWELL_TRACE", "");
    testing::internal::CaptureStderr();
    platform::trace("nothing %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Trace, StderrSink) {
    testsupport::ScopedEnv env("LINKWELL_TRACE", "stderr");
    testing::internal::CaptureStderr();
    platform::trace("to stderr %d\n", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr 7\n");
}

struct ScaleCase {
    const char* name;
    const char* text;
    double scale;
};

class PauseScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(PauseScale, ParsedFromTheEnvironment) {
    testsupport::ScopedEnv env("LINKWELL_PAUSE_SCALE", GetParam().text);
    EXPECT_DOUBLE_EQ(platform::pauseScale(), GetParam().scale);
}

// TrailingText expects 1.0, which both a rejected text and a prefix read of 1 would give.
INSTANTIATE_TEST_SUITE_P(Texts, PauseScale,
                         testing::Values(ScaleCase{"Unset", "", 1.0}, ScaleCase{"Zero", "0", 0.0},
                                         ScaleCase{"Quarter", "0.25", 0.25}, ScaleCase{"Double", "2", 2.0},
                                         ScaleCase{"Negative", "-1", 1.0}, ScaleCase{"Word", "fast", 1.0},
                                         ScaleCase{"TrailingText", "1x", 1.0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Pause, ZeroScaleDoesNotSleep) {
    testsupport::ScopedEnv env("LINKWELL_PAUSE_SCALE", "0");
    auto before = std::chrono::steady_clock::now();
    platform::pauseMs(60000);  // a minute unscaled: the test would hang if the scale were ignored
    // 30 seconds is far under the minute yet loose enough for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

}  // namespace
