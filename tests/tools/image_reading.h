// Reading the image files the tool writes, by the rules of each format rather than through the tool's
// own code: the pixels top row first, R, G, B or grey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;  // 1 grey, 3 R, G, B
    std::vector<std::uint8_t> pixels;
};

// A BMP of 24 bits, or of 8 bits with a grey palette; an empty image when the file is not one.
Image readBmp(const std::vector<std::uint8_t>& file);
// A PNG, as R, G, B when `colour`, else grey.
Image readPng(const std::vector<std::uint8_t>& file, bool colour);
// The bytes of a file; empty when it cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

}  // namespace tooltest
