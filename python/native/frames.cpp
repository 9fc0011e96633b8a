#include "frames.h"

#include <cstring>
#include <utility>

namespace optiport_python {

void copyRightSideUp(const PictureShape& shape, const std::uint8_t* bottom_up, std::uint8_t* top_down) {
    const std::size_t row = shape.rowBytes();
    for (std::size_t y = 0; y < shape.height; ++y) {
        std::memcpy(top_down + y * row, bottom_up + (shape.height - 1 - y) * row, row);
    }
}

void swapRedAndBlue(std::uint8_t* pixels, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        std::uint8_t* pixel = pixels + 3 * i;
        std::swap(pixel[0], pixel[2]);
    }
}

FramePool::Buffer FramePool::take() {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            Buffer buffer = std::move(free_.back());
            free_.pop_back();
            return buffer;
        }
    }
    return Buffer(new std::uint8_t[bytes_]);
}

void FramePool::give(Buffer buffer) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kept_) {
        free_.push_back(std::move(buffer));
    }
}

}  // namespace optiport_python
