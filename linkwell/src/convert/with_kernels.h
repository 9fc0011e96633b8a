// The conversions that have vectorised inner loops, with the loop set named by the caller: null runs the
// scalar rules alone. The public functions pass bestKernels(); tests run every supported set.
#pragma once

#include <cstdint>

#include "convert/row_kernels.h"

namespace linkwell::convert::detail {

void demosaicBayer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                   std::uint32_t height, const RowKernels* kernels);
void demosaicBayerSaturated(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                            std::uint32_t height, const std::uint8_t* saturationTable,
                            const RowKernels* kernels);
void convertUyvyToBgr(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                      std::uint32_t height, const RowKernels* kernels);
void putQuasiColourPlane(const std::uint8_t* plane, std::uint8_t* destination, std::uint32_t width,
                         std::uint32_t height, std::uint32_t component, const RowKernels* kernels);

}  // namespace linkwell::convert::detail
