// Taking typed values off the front of a fuzzer's input, for the targets that read a few words before
// the bytes they hand on. Past the end every value reads 0 and every byte span is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    std::uint8_t byte() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }

    // Up to `count` bytes, fewer when the input ends first.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        const std::size_t taken = count < rest_.size() ? count : rest_.size();
        auto front = rest_.first(taken);
        rest_ = rest_.subspan(taken);
        return front;
    }
    std::span<const std::uint8_t> rest() { return bytes(rest_.size()); }
    bool empty() const { return rest_.empty(); }

private:
    // Little-endian, like the wire formats the targets read.
    std::uint64_t take(std::size_t count) {
        std::uint64_t value = 0;
        const auto front = bytes(count);
        for (std::size_t i = 0; i < front.size(); ++i) {
            value |= std::uint64_t{front[i]} << (8 * i);
        }
        return value;
    }

    std::span<const std::uint8_t> rest_;
};

}  // namespace fuzz
