// The BMP file of a saved session frame: the session picture's header with the bands' rows added to its
// height, then, bottom row first, the information band, the ruler band and the frame. So the file reads,
// from top to bottom: the frame, the ruler band, the information band.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace orvista::session {

// The information header: a copy of the picture's with biHeight the picture's height plus the bands'
// rows (`bandRows`), biCompression 0 and biSizeImage the padded rows of that height.
BitmapInfoHeader savedFrameInfo(const PictureHeader& picture, int bandRows);

// The whole file. `pixels` holds the frame in the picture's layout (rows without padding); the band rows
// are as the file holds them (padded; empty for a band left out). 8-bit files get the grey colour table.
std::vector<std::uint8_t> savedFrameFile(const PictureHeader& picture, const std::uint8_t* pixels,
                                         const std::vector<std::uint8_t>& informationBand,
                                         const std::vector<std::uint8_t>& rulerBand);

}  // namespace orvista::session
