// The pure rules of the viewer's camera side: command states, the frame-rate pane, the signal page's
// ranges, texts and requests, and the frame exchange between the read thread and the view.
#include <gtest/gtest.h>

#include <cstring>

#include "command_rules.h"
#include "fake_sdk.h"
#include "frame_exchange.h"
#include "frame_rate.h"
#include "signal_features.h"

namespace orvista::test {
namespace {

TEST(CommandRules, EnabledAndCheckedFollowTheCameraState) {
    CameraState none;
    CameraState live{"USB A-0", true, false, true, true, false, 1};
    CameraState trigger{"USB A-0", true, true, true, false, true, 2};
    struct Case {
        CameraCommand command;
        const CameraState& state;
        bool settingsShown;
        CommandState expected;
    };
    const Case cases[] = {
        {CameraCommand::StartStop, none, false, {false, false}},
        {CameraCommand::StartStop, live, false, {true, true}},
        {CameraCommand::StartStop, trigger, false, {true, false}},
        {CameraCommand::CaptureOnCommand, live, false, {false, false}},
        {CameraCommand::CaptureOnCommand, trigger, false, {true, true}},
        {CameraCommand::PreviewProfile, live, false, {true, true}},
        {CameraCommand::MainProfile, live, false, {true, false}},
        {CameraCommand::MainProfile, trigger, false, {true, true}},
        {CameraCommand::FrameSetCapture, none, false, {false, false}},
        {CameraCommand::FrameSetCapture, live, false, {true, false}},
        {CameraCommand::DeviceSettings, live, true, {true, true}},
        {CameraCommand::DeviceSettings, none, true, {false, false}},
    };
    for (const auto& c : cases) {
        // Tags a failure with the command's number, since one loop checks every row.
        SCOPED_TRACE(static_cast<std::uint32_t>(c.command));
        EXPECT_EQ(commandState(c.command, c.state, c.settingsShown), c.expected);
    }
}

TEST(FrameRate, ThePaneChangesEveryTwentyFramesWithTheRateOverThem) {
    FrameRateMeter meter;
    // An empty optional means the pane text stays as it is.
    EXPECT_FALSE(meter.idleUpdate(10)) << "no frame, no change";
    meter.markFrame();
    // Twenty frames over the ticks since 0: 20 × 1000 / 1000 = 20.0.
    EXPECT_EQ(meter.idleUpdate(1000).value_or(""), "ч/к 20.0") << "the first value counts from tick 0";
    // Nineteen more frames, none of which changes the pane whatever the tick.
    for (int frame = 1; frame < 20; ++frame) {
        meter.markFrame();
        EXPECT_FALSE(meter.idleUpdate(1000 + 10 * static_cast<std::uint32_t>(frame))) << frame;
    }
    EXPECT_FALSE(meter.idleUpdate(1300)) << "idle updates without a frame count nothing";
    meter.markFrame();
    // The twentieth frame since the last report, measured from tick 1000: 20 × 1000 / 300 = 66.7.
    EXPECT_EQ(meter.idleUpdate(1000 + 300).value_or(""), "ч/к 66.7");
    for (int frame = 1; frame < 20; ++frame) {
        meter.markFrame();
        // Results ignored; these only bring the count to nineteen at an unchanged tick.
        meter.idleUpdate(1300);
    }
    meter.markFrame();
    // Zero elapsed ticks give what twenty frames over one tick give, 20 × 1000 / 1 = 20000.0.
    EXPECT_EQ(meter.idleUpdate(1300).value_or(""), "ч/к 20000.0") << "no time passed: no division by zero";
}

TEST(SignalFeatures, TheInquiryWordGivesPresenceAutomaticModeAndRange) {
    // Top bit present, bit 25 automatic, the bits from 12 up the minimum, the low 12 the maximum:
    // 0x82001000 | 0x3FF is present, automatic, 1 to 1023.
    EXPECT_EQ(rangeOf(0x800000FFu), (FeatureRange{true, false, 0, 255}));
    EXPECT_EQ(rangeOf(0x82001000u | 0x3FF), (FeatureRange{true, true, 1, 1023}));
    // A word without the present bit still decodes its automatic mode and range.
    EXPECT_EQ(rangeOf(0x02001FFFu), (FeatureRange{false, true, 1, 4095}));
    CameraDataRecord record{};
    record.uFeatureInquiry[2] = 7;
    record.uFeatureInquiry[12] = 12;
    record.uFeatureInquiry[14] = 14;
    // Ids below 0x880 use slot (id − 0x800) / 4, so 0x808 reads slot 2 and 0x830 slot 12; ids from
    // 0x880 start at slot 13, so 0x884 reads slot 14.
    EXPECT_EQ(inquiryWord(record, 0x808), 7u);
    EXPECT_EQ(inquiryWord(record, 0x830), 12u);
    EXPECT_EQ(inquiryWord(record, 0x884), 14u);
    EXPECT_EQ(inquiryWord(record, 0x80D), 0u);
    EXPECT_EQ(inquiryWord(record, 0x834), 0u);
}

TEST(SignalFeatures, GammaReadsInTwentiethsTheOthersAsIntegers) {
    const SignalFeature& gamma = *signalFeature(0x818);
    const SignalFeature& gain = *signalFeature(0x820);
    // Gamma shows value / 20 with two decimals, so 30 gives 1.50.
    EXPECT_EQ(valueText(gamma, 20), "1.00");
    EXPECT_EQ(valueText(gamma, 30), "1.50");
    EXPECT_EQ(valueText(gamma, 0), "0.00");
    EXPECT_EQ(valueText(gain, 100), "100");
    EXPECT_EQ(signalFeature(0x80D), nullptr);
}

TEST(SignalFeatures, OnlyTheShutterFollowsTheDragAndOnlyGainAndShutterSwitchAutomaticMode) {
    using Kind = FeatureWrite::Kind;
    for (const SignalFeature& feature : kSignalFeatures) {
        SCOPED_TRACE(feature.caption);
        const bool shutter = feature.id == 0x81C;
        // Only the shutter sends while it is being dragged, and only when present.
        EXPECT_EQ(onSliderRedrawn(feature, true, 40).has_value(), shutter);
        EXPECT_FALSE(onSliderRedrawn(feature, false, 40)) << "an absent feature sends nothing";
        // Every other feature sends on release instead; the shutter, having sent during the drag,
        // sends nothing more.
        EXPECT_EQ(onSliderReleased(feature, 40).has_value(), !shutter);
        EXPECT_EQ(onAutomaticClicked(feature, true).has_value(), shutter || feature.id == 0x820);
    }
    EXPECT_EQ(onSliderReleased(*signalFeature(0x820), 100), (FeatureWrite{Kind::Value, 0x820, 100}));
    EXPECT_EQ(onSliderRedrawn(*signalFeature(0x81C), true, 7), (FeatureWrite{Kind::Value, 0x81C, 7}));
    EXPECT_EQ(onAutomaticClicked(*signalFeature(0x81C), false), (FeatureWrite{Kind::Automatic, 0x81C, 0}));
}

TEST(SignalFeatures, ARefreshReadsThePresentFeaturesInItsOrder) {
    FakeSdk sdk;
    // 0x1081C is the shutter's automatic mode under the fake's key scheme; the shutter's own value
    // is left unset.
    FakeCamera camera{"USB A-0", {}, {{0x800, 120}, {0x820, 64}, {0x1081C, 1}}, false};
    for (std::uint32_t id : kSignalRefreshOrder) {
        // Every feature in the refresh order starts present with range 0 to 255.
        camera.record.uFeatureInquiry[(id - 0x800) / 4] = 0x800000FFu;  // present, 0 to 255
    }
    camera.record.uFeatureInquiry[(0x808 - 0x800) / 4] = 0;            // no sharpness
    camera.record.uFeatureInquiry[(0x81C - 0x800) / 4] = 0x82001FFFu;  // shutter: automatic, 1 to 4095
    sdk.cameras = {camera};
    CameraDescriptor descriptor{};
    std::strcpy(descriptor.szName, "USB A-0");
    const auto readings = readSignalPage(sdk, &descriptor);
    // The parameters are fetched once, first; 0x808 is skipped for its cleared word, and only the
    // shutter, the one word with bit 25, gets an automatic read.
    EXPECT_EQ(sdk.log,
              (std::vector<std::string>{"GetCameraParams(USB A-0)", "GetCameraFeature(USB A-0, 800)",
                                        "GetCameraFeature(USB A-0, 804)", "GetCameraFeature(USB A-0, 818)",
                                        "GetCameraFeature(USB A-0, 820)", "GetCameraFeature(USB A-0, 81C)",
                                        "GetAutoFeature(USB A-0, 81C)", "GetCameraFeature(USB A-0, 810)"}));
    // Absent features still get a reading, so the seven entries follow the refresh order with
    // 0x808 at index 2.
    ASSERT_EQ(readings.size(), 7u);
    EXPECT_EQ(readings[0], (FeatureReading{0x800, {true, false, 0, 255}, 120u, std::nullopt}));
    EXPECT_EQ(readings[2], (FeatureReading{0x808, {}, std::nullopt, std::nullopt}));
    // Value 0 because the fake reads the missing 0x81C key as zero; automatic comes from the
    // 0x1081C entry.
    EXPECT_EQ(readings[5], (FeatureReading{0x81C, {true, true, 1, 4095}, 0u, true}));
    EXPECT_TRUE(readSignalPage(sdk, nullptr).empty());
}

TEST(FrameExchange, TheViewSeesTheNewestWholeFrameAndIsToldOncePerFrameTaken) {
    int announcements = 0;
    FrameExchange exchange([&] { ++announcements; });
    EXPECT_FALSE(exchange.prepare({0, 0, 24}));
    EXPECT_FALSE(exchange.prepare({5000, 5000, 24})) << "larger than the stream's buffer";
    // 4 × 2 pixels at 8 bits make the 8 bytes the staging buffer is filled with.
    ASSERT_TRUE(exchange.prepare({4, 2, 8}));
    std::memset(exchange.staging(), 7, 8);
    exchange.frameArrived();
    std::memset(exchange.staging(), 9, 8);
    exchange.frameArrived();
    EXPECT_EQ(announcements, 1) << "the second frame came before the first was taken";
    exchange.withLatest([](const LivePicture& picture) {
        // The sequence counts arrivals, and the picture holds the second frame's bytes.
        EXPECT_EQ(picture.sequence, 2u);
        EXPECT_EQ(picture.pixels, std::vector<std::uint8_t>(8, 9));
        EXPECT_EQ(picture.format, (PictureFormat{4, 2, 8}));
    });
    exchange.frameArrived();
    // Once withLatest has taken the picture, the next arrival announces again.
    EXPECT_EQ(announcements, 2);
    // Every arrival counts here, announced or not.
    EXPECT_EQ(exchange.framesArrived(), 3u);
    ASSERT_TRUE(exchange.prepare({2, 2, 24}));
    exchange.withLatest([](const LivePicture& picture) {
        // 2 × 2 pixels × 24 bits / 8 = 12 bytes.
        EXPECT_EQ(picture.sequence, 0u) << "a new stream starts with an empty picture";
        EXPECT_EQ(picture.pixels.size(), 12u);
    });
}

}  // namespace
}  // namespace orvista::test
