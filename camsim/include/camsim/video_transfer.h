// One transfer of a stream as a video read delivers it. Pure, no I/O.
//
// Frame k of the transfer starts at k x frame bytes (stream_request.h) and shows frame firstFrame + k
// of the stream (test_scene.h). Its lines:
//   0       header line, zeros
//   1       header line, zeros except:
//             bytes 0 ..   the information block, when the camera has one: 0x77 0x77, a u16 count n
//                          (little-endian), then n little-endian u32 words: the frame's number in the
//                          stream (its low 32 bits), then the words of the content;
//             byte 21      in colour-plane streams, the frame's colour component (0, 1 or 2);
//   2 ..    the image rows, top first, in the stream's pixel layout;
//   last 2  trailing lines, zeros.
// Byte 0 of the transfer is the start marker and its last byte the end marker (streamMarkers), or
// their bitwise complements when the markers are to be spoilt.
//
// The information block stays inside line 1 and, in colour-plane streams, clear of byte 21: words that
// would not fit are left out and the count says how many are there. A line too short for the tag and
// the count carries no block, and one of 21 bytes or fewer no colour component.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "camsim/stream_request.h"
#include "camsim/test_scene.h"

namespace camsim {

inline constexpr std::uint8_t kInformationTag = 0x77;
inline constexpr std::size_t kComponentByte = 21;  // in header line 1

struct TransferContent {
    StreamRequest request;
    PixelLayout layout = PixelLayout::Grey;
    std::uint64_t firstFrame = 0;  // number of the transfer's first frame in the stream
    // The words of each frame's information block after its frame number; none: no block.
    std::optional<std::vector<std::uint32_t>> information;
    bool spoiltMarkers = false;
};

// Writes the whole transfer; `transfer` is content.request.transferBytes() long.
void composeTransfer(const TransferContent& content, SceneRenderer& renderer,
                     std::span<std::uint8_t> transfer);

}  // namespace camsim
