// Rows of the saturation table on the 16-byte vectors of SSE2, which every x86_64 processor has. Built with
// the library's flags.
#include <cstddef>
#include <cstdint>

#include "tables/saturation_rows.h"

namespace optiport::tables::detail {
namespace {

#include "tables/saturation_rows.inc"

}  // namespace

void fillSaturationRowsSse2(const SaturationTerms& terms, unsigned firstRow, unsigned endRow,
                            std::uint8_t* table) {
    fillRows(terms, firstRow, endRow, table);
}

}  // namespace optiport::tables::detail
