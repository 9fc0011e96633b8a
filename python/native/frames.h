// Frame memory handed to NumPy: buffers of one picture size, recycled through a pool so that a stream at
// hundreds of frames a second does not map and fault in fresh pages for every frame, and the copy that
// turns the library's bottom-up picture right side up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace optiport_python {

// The geometry of the pictures the library delivers: rows bottom-up without padding, 1 byte (grey) or
// 3 bytes (B, G, R) per pixel.
struct PictureShape {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t channels = 1;

    std::size_t rowBytes() const { return width * channels; }
    std::size_t bytes() const { return rowBytes() * height; }
};

// Copies a bottom-up picture into `topDown`, first row on top; colour pixels as R, G, B when `rgb`, else
// as they are (B, G, R).
void copyRightSideUp(const PictureShape& shape, const std::uint8_t* bottomUp, std::uint8_t* topDown,
                     bool rgb);

class FramePool {
public:
    using Buffer = std::unique_ptr<std::uint8_t[]>;

    FramePool(std::size_t bufferBytes, std::size_t keptBuffers) : bytes_(bufferBytes), kept_(keptBuffers) {}

    std::size_t bufferBytes() const { return bytes_; }
    // A buffer of the pool's size: a recycled one when there is one. Throws std::bad_alloc.
    Buffer take();
    // Gives a buffer back; beyond the number kept, it is freed.
    void give(Buffer buffer);

private:
    const std::size_t bytes_;
    const std::size_t kept_;
    std::mutex mutex_;
    std::vector<Buffer> free_;
};

}  // namespace optiport_python
