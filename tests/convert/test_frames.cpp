/*
 * Implements the helpers shared by the conversion suites: seeded random buffers, row slicing, two
 * saturation tables that are each built only when first requested, and the list and names of the
 * kernel sets the parameterised suites run over.
 */
#include "test_frames.h"

#include <random>

namespace convert_test {

Bytes randomBytes(std::size_t count, std::uint32_t seed) {
    // A fixed-seed mt19937 yields the same sequence on every run.
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (auto& value : bytes) {
        value = static_cast<std::uint8_t>(byte(generator));
    }
    return bytes;
}

Bytes rowOf(const Bytes& frame, std::size_t rowBytes, std::size_t row) {
    // The caller must keep (row + 1) × rowBytes within the frame.
    const auto first = frame.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
    return Bytes(first, first + static_cast<std::ptrdiff_t>(rowBytes));
}

void SaturationTable::scrambledEntry(unsigned b, unsigned g, unsigned r, std::uint8_t* entry) {
    // Worked example for (b, g, r) = (1, 2, 3): the entry is 7 + 2 + 9 = 18, then 2 ^ 6 ^ 1 = 5,
    // then 255 − 3 + 0 + 0 = 252.
    entry[0] = static_cast<std::uint8_t>(b * 7 + g + 3 * r);
    entry[1] = static_cast<std::uint8_t>(g ^ (r << 1) ^ b);
    entry[2] = static_cast<std::uint8_t>(255 - r + (b >> 2) + (g >> 5));
}

const Bytes& SaturationTable::get(Kind kind) {
    static const auto build = [](Kind tableKind) {
        // The table holds 3 × 2^24 bytes, one entry for every 24-bit index.
        Bytes table(std::size_t{3} << 24);
        for (unsigned index = 0; index < (1U << 24); ++index) {
            // Bits 16–23 of the index are blue, bits 8–15 green and bits 0–7 red, matching (B <<
            // 16) | (G << 8) | R.
            const unsigned b = index >> 16;
            const unsigned g = (index >> 8) & 0xFF;
            const unsigned r = index & 0xFF;
            std::uint8_t* entry = table.data() + 3 * std::size_t{index};
            if (tableKind == Kind::identity) {
                entry[0] = static_cast<std::uint8_t>(b);
                entry[1] = static_cast<std::uint8_t>(g);
                entry[2] = static_cast<std::uint8_t>(r);
            } else {
                scrambledEntry(b, g, r, entry);
            }
        }
        return table;
    };
    if (kind == Kind::identity) {
        // Each function-local static is initialised on the first call for its kind only, so each
        // table is built at most once per process.
        static const Bytes identity = build(Kind::identity);
        return identity;
    }
    static const Bytes scrambled = build(Kind::scrambled);
    return scrambled;
}

std::vector<const linkwell::convert::detail::RowKernels*> kernelSetsUnderTest() {
    const auto supported = linkwell::convert::detail::supportedKernels();
    std::vector<const linkwell::convert::detail::RowKernels*> sets(supported.begin(), supported.end());
    // The null entry, placed last, stands for the scalar code alone.
    sets.push_back(nullptr);
    return sets;
}

std::string kernelSetName(const linkwell::convert::detail::RowKernels* kernels) {
    // This becomes the test-name suffix; a null set is named "scalar".
    return kernels != nullptr ? kernels->name : "scalar";
}

std::string kernelSetTestName(
    const ::testing::TestParamInfo<const linkwell::convert::detail::RowKernels*>& test) {
    return kernelSetName(test.param);
}

}  // namespace convert_test
