// Feature names and the text of the generic feature property.
#include <gtest/gtest.h>

#include "feature_settings.h"
#include "optiport/optiport.h"

namespace {

using optiportgst::FeatureSetting;

// Names are lowercase and exact, with no surrounding spaces. Numbers may be hex after 0x or 0X, or
// decimal like "2080", and must fit in 32 bits: 4294967296 is one too many. A bare "0x", a non-hex
// digit or an empty text gives none.
TEST(FeatureSettings, FeaturesByNameOrNumber) {
    const struct {
        const char* name;
        std::optional<std::uint32_t> identifier;
    } cases[] = {
        {"gain", OPTIPORT_FEATURE_GAIN},
        {"trigger-mode", OPTIPORT_FEATURE_TRIGGER_MODE},
        {"command-exposure", OPTIPORT_FEATURE_COMMAND_EXPOSURE},
        {"bits", OPTIPORT_FEATURE_BITS},
        {"0x814", OPTIPORT_FEATURE_SATURATION},
        {"0X1e00", OPTIPORT_FEATURE_OUT0_SIGNAL},
        {"2080", OPTIPORT_FEATURE_GAIN},
        {"Gain", std::nullopt},
        {"gain ", std::nullopt},
        {"0x", std::nullopt},
        {"0x1g", std::nullopt},
        {"4294967296", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optiportgst::featureIdentifier(c.name), c.identifier) << c.name;
    }
}

// Commas separate settings, and spaces around names, values and commas are ignored. Values may
// also be hex. A feature set twice stays twice, in order, so the later value is applied last.
TEST(FeatureSettings, SettingsInTheirOrder) {
    const struct {
        const char* text;
        std::vector<FeatureSetting> settings;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {"gamma=12", {{OPTIPORT_FEATURE_GAMMA, 12}}},
        {" gamma = 12 , saturation=150,0x830=0x1 ",
         {{OPTIPORT_FEATURE_GAMMA, 12},
          {OPTIPORT_FEATURE_SATURATION, 150},
          {OPTIPORT_FEATURE_TRIGGER_MODE, 1}}},
        {"gain=1,gain=2", {{OPTIPORT_FEATURE_GAIN, 1}, {OPTIPORT_FEATURE_GAIN, 2}}},
    };
    // Blank text is valid: it gives no settings and no error.
    for (const auto& c : cases) {
        const optiportgst::FeatureSettings parsed = optiportgst::parseFeatureSettings(c.text);
        EXPECT_EQ(parsed.settings, c.settings) << c.text;
        EXPECT_EQ(parsed.error, "") << c.text;
    }
}

// A single bad item empties the whole result and is quoted, trimmed, in the error. A trailing
// comma makes an empty item, quoted as "". Negative values and a second "=" are refused.
TEST(FeatureSettings, AWrongSettingSpoilsTheWholeText) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"gamma=12,colour=3", "not a feature setting of the form name=value: \"colour=3\""},
        {"gamma", "not a feature setting of the form name=value: \"gamma\""},
        {"gamma=", "not a feature setting of the form name=value: \"gamma=\""},
        {"gamma=-1", "not a feature setting of the form name=value: \"gamma=-1\""},
        {"gamma=12,", "not a feature setting of the form name=value: \"\""},
        {"gamma=1=2", "not a feature setting of the form name=value: \"gamma=1=2\""},
    };
    for (const auto& c : cases) {
        const optiportgst::FeatureSettings parsed = optiportgst::parseFeatureSettings(c.text);
        EXPECT_EQ(parsed.error, c.error) << c.text;
        EXPECT_TRUE(parsed.settings.empty()) << c.text;
    }
}

}  // namespace
