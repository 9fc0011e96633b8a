// The colour, mechanics and synchronisation pages' rules without widgets: what a refresh reads from the
// camera and in which order, what the controls send, and what the signal word offers.
#include <gtest/gtest.h>

#include <cstring>

#include "colour_features.h"
#include "fake_sdk.h"
#include "mechanics_features.h"
#include "sync_features.h"

namespace orvista::test {
namespace {

using Lines = std::vector<std::string>;
using Kind = FeatureWrite::Kind;

// Flag bits of an inquiry word as rangeOf decodes them.
constexpr std::uint32_t kPresent = 1u << 31;
constexpr std::uint32_t kOnOff = 1u << 26;
constexpr std::uint32_t kAutomatic = 1u << 25;

// Shift binds tighter than OR, so word(kPresent, 0, 100) is 0x80000064.
std::uint32_t word(std::uint32_t flags, std::uint32_t minimum, std::uint32_t maximum) {
    return flags | minimum << 12 | maximum;
}

// Returned by reference so a test writes the word in place; ids from 0x880 continue at slot 13, so
// 0x888 lands in slot 15 and 0x80C in slot 3.
std::uint32_t& inquiry(CameraDataRecord& record, std::uint32_t feature) {
    return feature >= 0x880 ? record.uFeatureInquiry[13 + (feature - 0x880) / 4]
                            : record.uFeatureInquiry[(feature - 0x800) / 4];
}

// One fake camera, named "USB A-0", and its descriptor.
class Pages : public testing::Test {
protected:
    FakeSdk sdk;
    CameraDescriptor descriptor{};

    // The camera and the descriptor's name are set up on first use only, so later calls reach the
    // same camera; the reference lasts only while cameras is unchanged.
    FakeCamera& camera() {
        if (sdk.cameras.empty()) {
            sdk.cameras.push_back({"USB A-0", {}, {}, false});
            std::strcpy(descriptor.szName, "USB A-0");
        }
        return sdk.cameras.front();
    }
};

TEST_F(Pages, TheMechanicsRefreshReadsTheSixFeaturesInTheirOrder) {
    CameraDataRecord& record = camera().record;
    inquiry(record, 0x824) = word(kPresent | kAutomatic, 0, 255);
    inquiry(record, 0x880) = word(kPresent, 0, 100);
    inquiry(record, 0x888) = word(kAutomatic, 0, 10);  // automatic mode of an absent feature
    camera().features = {{0x824, 30}, {0x880, 40}};
    const auto readings = readMechanicsPage(sdk, &descriptor);
    // A value is read only for a present feature and an automatic mode only where bit 25 is set,
    // so 0x888 gets just an automatic read and the three zero words are never asked.
    EXPECT_EQ(sdk.log, (Lines{"GetCameraParams(USB A-0)", "GetCameraFeature(USB A-0, 824)",
                              "GetAutoFeature(USB A-0, 824)", "GetCameraFeature(USB A-0, 880)",
                              "GetAutoFeature(USB A-0, 888)"}));
    ASSERT_EQ(readings.size(), 6u);
    // Automatic reads false because no 0x10824 entry exists and the fake returns zero.
    EXPECT_EQ(readings[0], (FeatureReading{0x824, {true, true, 0, 255}, 30u, false}));
    EXPECT_EQ(readings[1], (FeatureReading{0x828, {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(readings[2], (FeatureReading{0x880, {true, false, 0, 100}, 40u, std::nullopt}));
    // An absent feature keeps its range and still reports its automatic mode.
    EXPECT_EQ(readings[4], (FeatureReading{0x888, {false, true, 0, 10}, std::nullopt, false}));
    EXPECT_TRUE(readMechanicsPage(sdk, nullptr).empty());
}

TEST_F(Pages, OnlyTheIrisActsAndItsBoxSendsOnThenOff) {
    const SignalFeature& iris = kMechanicsFeatures[0];
    // The iris sends its value while dragged, and only when present.
    EXPECT_EQ(onSliderRedrawn(iris, true, 12), (FeatureWrite{Kind::Value, 0x824, 12}));
    EXPECT_FALSE(onSliderRedrawn(iris, false, 12)) << "no iris, nothing sent";
    EXPECT_FALSE(onSliderReleased(iris, 12)) << "releasing adds nothing";
    EXPECT_EQ(onAutomaticClicked(iris, true), (FeatureWrite{Kind::Automatic, 0x824, 1}));
    EXPECT_EQ(onAutomaticClicked(iris, false), (FeatureWrite{Kind::Automatic, 0x824, 0}));
    EXPECT_EQ(valueText(iris, 12), "12");
    // The other five mechanics features are shown only: they send nothing and show no text.
    for (std::size_t i = 1; i < kMechanicsFeatures.size(); ++i) {
        const SignalFeature& shown = kMechanicsFeatures[i];
        SCOPED_TRACE(shown.caption);
        EXPECT_FALSE(onSliderRedrawn(shown, true, 40));
        EXPECT_FALSE(onSliderReleased(shown, 40));
        EXPECT_FALSE(onAutomaticClicked(shown, true));
        EXPECT_EQ(valueText(shown, 40), "") << "its edit stays empty";
    }
}

TEST_F(Pages, TheColourRefreshReadsWhatTheWhiteBalanceAndSaturationWordsOffer) {
    struct Case {
        const char* name;
        std::uint32_t whiteBalance;
        std::uint32_t saturation;
        Lines calls;
    };
    const Case cases[] = {
        {"everything",
         word(kPresent | kAutomatic | kOnOff, 16, 255),
         word(kPresent, 0, 200),
         {"GetCameraParams(USB A-0)", "GetCameraFeature(USB A-0, 80D)", "GetCameraFeature(USB A-0, 80E)",
          "GetCameraFeature(USB A-0, 80F)", "GetAutoFeature(USB A-0, 80C)", "GetOnOffFeature(USB A-0, 80C)",
          "GetCameraFeature(USB A-0, 814)"}},
        {"no white balance",
         0,
         word(kPresent, 0, 200),
         {"GetCameraParams(USB A-0)", "GetCameraFeature(USB A-0, 814)"}},
        {"boxes without white balance",
         word(kAutomatic | kOnOff, 0, 255),
         0,
         {"GetCameraParams(USB A-0)", "GetAutoFeature(USB A-0, 80C)", "GetOnOffFeature(USB A-0, 80C)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera persists across cases, so the log is cleared and the features reset each
        // time.
        sdk.log.clear();
        inquiry(camera().record, 0x80C) = c.whiteBalance;
        inquiry(camera().record, 0x814) = c.saturation;
        // 0x1080C is the automatic mode of 0x80C; no 0x2080C entry is set, so its on/off state
        // reads 0.
        camera().features = {{0x80D, 130}, {0x80E, 140}, {0x80F, 150}, {0x814, 100}, {0x1080C, 1}};
        const std::optional<ColourReading> reading = readColourPage(sdk, &descriptor);
        EXPECT_EQ(sdk.log, c.calls);
        ASSERT_TRUE(reading);
        const FeatureRange whiteBalance = rangeOf(c.whiteBalance);
        const FeatureRange saturation = rangeOf(c.saturation);
        EXPECT_EQ(reading->whiteBalance, whiteBalance);
        // Availability follows the on/off bit alone, not presence, as the third case shows.
        EXPECT_EQ(reading->onceAvailable, (c.whiteBalance & kOnOff) != 0);
        ASSERT_EQ(reading->sliders.size(), 4u);
        // Saturation comes first among the sliders even though it is read last, with a value only
        // when present.
        EXPECT_EQ(reading->sliders[0],
                  (FeatureReading{0x814, saturation, saturation.present ? std::optional(100u) : std::nullopt,
                                  std::nullopt}));
        for (std::uint32_t gain = 0; gain < 3; ++gain) {
            // Sliders 1 to 3 are the gains 0x80D + gain, sharing the white balance range, with
            // values 130, 140, 150.
            EXPECT_EQ(reading->sliders[1 + gain],
                      (FeatureReading{0x80D + gain, whiteBalance,
                                      whiteBalance.present ? std::optional(130 + 10 * gain) : std::nullopt,
                                      std::nullopt}));
        }
        // True from the 0x1080C entry whenever the word offers the automatic mode.
        EXPECT_EQ(reading->automatic, whiteBalance.automaticAvailable ? std::optional(true) : std::nullopt);
        // Reads false because the fake has no 0x2080C entry.
        EXPECT_EQ(reading->once, (c.whiteBalance & kOnOff) != 0 ? std::optional(false) : std::nullopt);
    }
    sdk.cameras.clear();
    // With the camera gone getCameraParams gives null, and the page reads nothing more.
    EXPECT_FALSE(readColourPage(sdk, &descriptor)) << "no parameters, nothing read";
}

TEST_F(Pages, AColourSliderSendsItsOwnValueOnReleaseOnly) {
    for (const SignalFeature& slider : kColourSliders) {
        SCOPED_TRACE(slider.caption);
        EXPECT_EQ(onSliderReleased(slider, 140), (FeatureWrite{Kind::Value, slider.id, 140}));
        EXPECT_FALSE(onSliderRedrawn(slider, true, 140));
        EXPECT_EQ(valueText(slider, 140), "140");
    }
    // The order of kColourSliders is pinned here too.
    EXPECT_EQ(kColourSliders[2].id, 0x80Eu) << "green";
}

TEST_F(Pages, TheSyncRefreshReadsCaptureOnCommandOnlyWithTheTrigger) {
    // 0x20830 is the on/off state of 0x830, set to 1; the on/off state of 0x3820 is unset and
    // reads 0.
    camera().features = {{0x1E50, 250}, {0x1E54, 10}, {0x20830, 1}, {0x3820, 7}, {0x1C14, 0x12}, {0x1E14, 2}};
    // These four reads come whether or not the trigger is present.
    const Lines common{"GetOnOffFeature(USB A-0, 3820)", "GetCameraFeature(USB A-0, 3820)",
                       "GetCameraFeature(USB A-0, 1C14)", "GetCameraFeature(USB A-0, 1E14)"};
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger);
        sdk.log.clear();
        // Slot 12 is the word of 0x830; both values carry the on/off bit and maximum 1, and only
        // the trigger case adds the present bit.
        camera().record.uFeatureInquiry[12] = trigger ? 0x84000001u : 0x04000001u;
        const std::optional<SyncReading> reading = readSyncPage(sdk, &descriptor);
        Lines expected{"GetCameraParams(USB A-0)"};
        if (trigger) {
            expected.insert(expected.end(),
                            {"GetCameraFeature(USB A-0, 1E50)", "GetCameraFeature(USB A-0, 1E54)",
                             "GetOnOffFeature(USB A-0, 830)"});
        }
        expected.insert(expected.end(), common.begin(), common.end());
        EXPECT_EQ(sdk.log, expected);
        ASSERT_TRUE(reading);
        // No inquiry word is set for 0x1E50 or 0x1E54, yet with the trigger they report present, 0
        // to 10000.
        const FeatureRange range = trigger ? FeatureRange{true, false, 0, 10000} : FeatureRange{};
        EXPECT_EQ(reading->commandSliders,
                  (std::vector<FeatureReading>{
                      {0x1E50, range, trigger ? std::optional(250u) : std::nullopt, std::nullopt},
                      {0x1E54, range, trigger ? std::optional(10u) : std::nullopt, std::nullopt}}));
        // Follows the 0x20830 entry when it is read; without the trigger it stays false.
        EXPECT_EQ(reading->triggerOn, trigger);
        // 7 is the value of 0x3820, 0x12 the value of 0x1C14, and 2 the value of 0x1E14.
        EXPECT_EQ(reading->signalLevel, 7u);
        EXPECT_EQ(reading->signalWord, 0x12u);
        EXPECT_EQ(reading->outputStates, 2u);
    }
    EXPECT_FALSE(readSyncPage(sdk, nullptr));
}

TEST_F(Pages, TheSignalWordOffersTheOutputsAndTheInputEvents) {
    struct Case {
        std::uint32_t signalWord;
        std::uint32_t outputStates;
        SignalLines expected;
    };
    const Case cases[] = {
        {0, 0, {false, false, {}, {}, false}},
        {2, 2, {true, true, {true, true, false, false}, {false, true, false, false}, false}},
        // Four outputs by count, while the label follows bits 0 and 1 alone.
        {0x24, 0, {true, false, {true, true, true, true}, {}, true}},
        {0x12, 0xF, {true, true, {true, true, false, false}, {true, true, true, true}, true}},
        {0x80, 0, {true, false, {}, {}, true}},
        {0x0F, 5, {true, true, {true, true, true, true}, {true, false, true, false}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signalWord);
        // In every row, entry i of the fourth field matches bit i of outputStates, so 5 gives
        // true, false, true, false.
        EXPECT_EQ(signalLines(c.signalWord, c.outputStates), c.expected);
    }
    // Output i writes feature 0x1E00 + i with 1 for on and 0 for off.
    EXPECT_EQ(onOutputClicked(0, true), (FeatureWrite{Kind::Value, 0x1E00, 1}));
    EXPECT_EQ(onOutputClicked(3, false), (FeatureWrite{Kind::Value, 0x1E03, 0}));
    // Command sliders send on release only, never while dragged.
    for (const SignalFeature& slider : kCommandSliders) {
        EXPECT_EQ(onSliderReleased(slider, 250), (FeatureWrite{Kind::Value, slider.id, 250}));
        EXPECT_FALSE(onSliderRedrawn(slider, true, 250));
    }
}

}  // namespace
}  // namespace orvista::test
