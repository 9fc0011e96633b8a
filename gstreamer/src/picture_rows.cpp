/*
 * Flips a bottom-up picture into a strided top-down buffer, one memcpy per row.
 */
#include "picture_rows.h"

#include <cstring>

namespace optiportgst {

void copyRowsFlipped(const std::uint8_t* bottomUp, std::size_t rowBytes, std::size_t rows,
                     std::uint8_t* topDown, std::size_t stride) {
    for (std::size_t row = 0; row < rows; ++row) {
        // With rows 480, output row 0 takes source row 479.
        std::memcpy(topDown + row * stride, bottomUp + (rows - 1 - row) * rowBytes, rowBytes);
    }
}

}  // namespace optiportgst
