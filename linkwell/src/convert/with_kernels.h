// The conversions that have vectorised inner loops, with the loop set named by the caller: null runs the
// scalar rules alone. The public functions pass bestKernels(); tests run every supported set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/row_kernels.h"

namespace linkwell::convert::detail {

// The 16-bit shift writes grey frames of at least this many bytes with streaming stores that bypass the
// caches, when the destination address and the width give 16-byte aligned rows.
inline constexpr std::size_t kStreamingGreyFrameBytes = std::size_t{4} << 20;

void demosaicBayer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                   std::uint32_t height, const RowKernels* kernels);
void demosaicBayerSaturated(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                            std::uint32_t height, const std::uint8_t* saturationTable,
                            const RowKernels* kernels);
void demosaicBayerSaturationComputed(const std::uint8_t* source, std::uint8_t* destination,
                                     std::uint32_t width, std::uint32_t height, std::uint32_t saturation,
                                     const RowKernels* kernels);
void convertUyvyToBgr(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                      std::uint32_t height, const RowKernels* kernels);
void putQuasiColourPlane(const std::uint8_t* plane, std::uint8_t* destination, std::uint32_t width,
                         std::uint32_t height, std::uint32_t component, const RowKernels* kernels);
void shift16To8(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                std::uint32_t height, const RowKernels* kernels);
void convertLog10Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height, const RowKernels* kernels);
void convertLog12Bit(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                     std::uint32_t height, const RowKernels* kernels);
void convertLog12BitTwoFields(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                              std::uint32_t height, const RowKernels* kernels);

}  // namespace linkwell::convert::detail
