// The camera the element opens, by name or by its place in the list.
#include <gtest/gtest.h>

#include "camera_choice.h"

namespace {

TEST(CameraChoice, ByNameOrByIndex) {
    const std::vector<std::string> names = {"IIDC Colour CF-200 #1", "USB Colour LC130-0", "USB Mono LM030-1",
                                            "USB Mono LM030-12x"};
    const struct {
        const char* name;
        std::size_t index;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {"", 0, 0},
        {"", 2, 2},
        {"", 4, std::nullopt},
        {"USB Mono LM030-1", 0, 2},
        {"IIDC Colour CF-200 #1", 3, 0},
        {"USB Colour LC130", 0, 1},  // without the device index suffix
        {"USB Mono LM030-12", 0, std::nullopt},
        {"USB Mono", 0, std::nullopt},
        {"USB Colour LC130-", 0, std::nullopt},
        {"usb colour lc130-0", 0, std::nullopt},
    };
    // An empty name picks by index, and an index past the list gives none. A non-empty name
    // ignores the index and matches, case and all, either a whole name or that name followed by
    // "-" and its device index.
    for (const auto& c : cases) {
        EXPECT_EQ(optiportgst::chooseCamera(names, c.name, c.index), c.chosen) << c.name << " " << c.index;
    }
    EXPECT_EQ(optiportgst::chooseCamera({}, "", 0), std::nullopt);
}

// "Camera-1" would match by its suffix and comes first, yet the exact match at index 1 is chosen.
TEST(CameraChoice, AnExactNameWinsOverASuffixedOne) {
    EXPECT_EQ(optiportgst::chooseCamera({"Camera-1", "Camera"}, "Camera", 0), 1u);
}

}  // namespace
