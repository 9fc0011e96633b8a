// Rows of the saturation table with the instructions of AVX2. Built with -mavx2; run only where the processor
// has it.
#include <cstddef>
#include <cstdint>

#include "tables/saturation_rows.h"

namespace optiport::tables::detail {
namespace {

#include "tables/saturation_rows.inc"

}  // namespace

void fillSaturationRowsAvx2(const SaturationTerms& terms, unsigned firstRow, unsigned endRow,
                            std::uint8_t* table) {
    fillRows(terms, firstRow, endRow, table);
}

}  // namespace optiport::tables::detail
