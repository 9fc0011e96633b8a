// The saturation table, filled on the caller's thread and a few helper threads, each taking the next
// block of rows until none is left.
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "tables/saturation_rows.h"
#include "tables/table_builders.h"

namespace optiport::tables {
namespace {

constexpr unsigned kRowsPerBlock = 256;  // 192 KiB of table
constexpr unsigned kMostThreads = 8;     // beyond this the memory bus, not the arithmetic, sets the pace

void fillBlocks(detail::SaturationRowsFill fill, const detail::SaturationTerms& terms,
                std::atomic<unsigned>& nextBlock, std::uint8_t* table) {
    for (unsigned first = nextBlock.fetch_add(1) * kRowsPerBlock; first < detail::kSaturationRows;
         first = nextBlock.fetch_add(1) * kRowsPerBlock) {
        fill(terms, first, first + kRowsPerBlock, table);
    }
}

}  // namespace

void buildSaturationTable(std::uint32_t value, SaturationTable table) {
    const detail::SaturationTerms terms = detail::saturationTerms(value);
    const detail::SaturationRowsFill fill = detail::supportedSaturationRowsFillers().back().fill;
    std::atomic<unsigned> nextBlock{0};
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads) - 1;
    std::vector<std::thread> threads;
    try {
        threads.reserve(helpers);
        for (unsigned i = 0; i < helpers; ++i) {
            threads.emplace_back(fillBlocks, fill, std::cref(terms), std::ref(nextBlock), table.data());
        }
    } catch (const std::exception&) {
        // No more threads to be had: the ones running and this one share the rows between them.
    }
    fillBlocks(fill, terms, nextBlock, table.data());
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace optiport::tables
