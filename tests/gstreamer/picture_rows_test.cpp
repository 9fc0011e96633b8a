// The camera API's bottom-up pictures turned right side up into frames with their own row stride.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "picture_rows.h"

namespace {

// Fills a bottom-up picture with bytes 1, 2, 3 and so on, and checks that copyRowsFlipped puts
// source row rows-1-r at destination row r, starting at r*stride, while padding bytes past
// rowBytes and one sentinel byte after the last row keep their 0xEE fill. For {3, 4, 3} the
// source's last row is 10, 11, 12, so the destination starts with 10, 11, 12. The cases cover no
// padding, one padding byte, a single row and zero rows.
TEST(PictureRows, TheBottomRowBecomesTheLastAndThePaddingStaysUntouched) {
    const struct {
        std::size_t rowBytes;
        std::size_t rows;
        std::size_t stride;
    } cases[] = {{3, 4, 3}, {3, 4, 4}, {5, 1, 8}, {6, 0, 8}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bottomUp(c.rowBytes * c.rows);
        std::iota(bottomUp.begin(), bottomUp.end(), 1);
        // The extra byte past stride*rows catches any write beyond the last row; with zero rows it
        // is the only byte.
        std::vector<std::uint8_t> topDown(c.stride * c.rows + 1, 0xEE);
        optiportgst::copyRowsFlipped(bottomUp.data(), c.rowBytes, c.rows, topDown.data(), c.stride);
        for (std::size_t row = 0; row < c.rows; ++row) {
            for (std::size_t byte = 0; byte < c.stride; ++byte) {
                const std::uint8_t expected =
                    byte < c.rowBytes ? bottomUp[(c.rows - 1 - row) * c.rowBytes + byte] : std::uint8_t{0xEE};
                EXPECT_EQ(topDown[row * c.stride + byte], expected) << "row " << row << " byte " << byte;
            }
        }
        EXPECT_EQ(topDown.back(), 0xEE);
    }
}

}  // namespace
