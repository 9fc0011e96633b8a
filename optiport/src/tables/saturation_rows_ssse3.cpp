// Rows of the saturation table with the byte shuffles of SSSE3. Built with -mssse3; run only where the
// processor has it.
#include <cstddef>
#include <cstdint>

#include "tables/saturation_rows.h"

namespace optiport::tables::detail {
namespace {

#include "tables/saturation_rows.inc"

}  // namespace

void fillSaturationRowsSsse3(const SaturationTerms& terms, unsigned firstRow, unsigned endRow,
                             std::uint8_t* table) {
    fillRows(terms, firstRow, endRow, table);
}

}  // namespace optiport::tables::detail
