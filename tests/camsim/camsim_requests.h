// Helpers shared by the simulator's tests: builders of the driver requests that carry command packets.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device_wire.h"
#include "test_support.h"

namespace camsim::test {

// Every test works in a fresh private directory of its own.
using testsupport::TempDir;

using Bytes = std::vector<std::uint8_t>;

// Input of a command write: pipe header (pipe, length word) and the data bytes. The length word is the
// data length unless given.
inline Bytes commandInput(const Bytes& data, std::int64_t lengthWord = -1, std::uint32_t pipe = 0) {
    Bytes input(8);
    platform::putU32(input.data(), pipe);
    platform::putU32(input.data() + 4, static_cast<std::uint32_t>(lengthWord < 0 ? data.size() : lengthWord));
    input.insert(input.end(), data.begin(), data.end());
    return input;
}

// The value read (code 12) as the library sends it: length word 3, four data bytes.
inline Bytes valueReadInput(std::uint16_t identifier) {
    return commandInput(
        {0, 12, static_cast<std::uint8_t>(identifier >> 8), static_cast<std::uint8_t>(identifier)}, 3);
}

// A set value (code 8): identifier and value as big-endian words, word 3 zero.
inline Bytes setValueInput(std::uint16_t identifier, std::uint16_t value) {
    return commandInput({0, 8, static_cast<std::uint8_t>(identifier >> 8),
                         static_cast<std::uint8_t>(identifier), static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value), 0, 0});
}

// A table header (code 6): n, 6, n, 255, 255.
inline Bytes tableHeaderInput(std::uint8_t table) {
    return commandInput({table, 6, table, 0xFF, 0xFF});
}

// The 8-byte flash commands as the library sends them: status (0), erase (1), read (3).
inline Bytes flashInput(std::uint8_t block, std::uint8_t code, std::uint16_t offset = 0,
                        std::uint8_t count = 0) {
    return commandInput({block, code, static_cast<std::uint8_t>(offset >> 8),
                         static_cast<std::uint8_t>(offset), count, 0, 0, 0});
}

// A flash write (code 2): block, 2, offset, count, then the bytes; the length word is count + 5.
inline Bytes flashWriteInput(std::uint8_t block, std::uint16_t offset, const Bytes& chunk) {
    Bytes data = {block, 2, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
                  static_cast<std::uint8_t>(chunk.size())};
    data.insert(data.end(), chunk.begin(), chunk.end());
    return commandInput(data);
}

// Input of a reply read: pipe header (pipe 1, length 64 unless given).
inline Bytes replyInput(std::uint32_t pipe = 1, std::uint32_t length = 64) {
    Bytes input(8);
    platform::putU32(input.data(), pipe);
    platform::putU32(input.data() + 4, length);
    return input;
}

// A stream request: the nine words pipe, line width, lines per frame (rows + 4), bytes per pixel, 0,
// frames per transfer, firmware version, 0, 0.
inline Bytes streamRequestInput(std::uint32_t width, std::uint32_t linesPerFrame, std::uint32_t bytesPerPixel,
                                std::uint32_t frames, std::uint32_t firmware, std::uint32_t pipe = 3) {
    Bytes input(36, 0);
    const std::uint32_t words[] = {pipe, width, linesPerFrame, bytesPerPixel, 0, frames, firmware};
    for (std::size_t i = 0; i < std::size(words); ++i) {
        platform::putU32(input.data() + 4 * i, words[i]);
    }
    return input;
}

// Names parameterised cases after their `name` field, in test names and in listings.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace camsim::test
