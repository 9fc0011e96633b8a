// Rebuild of the saturation table against a memset of the same 48 MiB buffer, both in this run: the
// rebuild as callers get it (helper threads) and on one thread alone, as on a machine with one core. First
// checks, for each measured value, that the rebuilt table equals the formula at every entry; after the
// usual benchmark table it prints each case's best time, the best memset time and their ratio (required
// of the rebuild as callers get it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "saturation_reference.h"
#include "tables/saturation_rows.h"
#include "tables/table_builders.h"
#include "tables/table_memory.h"

namespace {

namespace tables = optiport::tables;

const std::vector<std::uint32_t> kValues{0, 50, 100, 150, 200, 255, 1000};
constexpr double kMostRatio = 3.0;
constexpr const char* kMemset = "memset";
constexpr const char* kFastest = "fastest";

// The table in the memory the camera API gives it; the memset writes the same memory.
tables::SaturationTable tableBuffer() {
    static const tables::TableMemory memory = tables::allocateTableMemory(tables::kSaturationTableBytes);
    if (memory == nullptr) {
        std::abort();
    }
    return tables::SaturationTable(memory.get(), tables::kSaturationTableBytes);
}

namespace detail = optiport::tables::detail;

const std::vector<std::string> kRebuilds{"rebuild", "rebuild_one_thread"};

std::string rebuildName(const std::string& rebuild, std::uint32_t value) {
    return rebuild + "/" + std::to_string(value);
}

void rebuildOnOneThread(std::uint32_t value) {
    const detail::SaturationTerms terms = detail::saturationTerms(value);
    detail::supportedSaturationRowsFillers().back().fill(terms, 0, detail::kSaturationRows,
                                                         tableBuffer().data());
}

bool tablesMatchFormula() {
    bool allMatch = true;
    for (const std::uint32_t value : kValues) {
        tables::buildSaturationTable(value, tableBuffer());
        const std::size_t off = optiport_tables_test::countEntriesOffFormula(value, tableBuffer().data());
        std::printf("value %4u: %zu of 16777216 entries off the formula\n", value, off);
        allMatch = allMatch && off == 0;
    }
    return allMatch;
}

void registerBenchmarks() {
    const auto fastest = [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    };
    benchmark::RegisterBenchmark(kMemset,
                                 [](benchmark::State& state) {
                                     int fill = 0;
                                     for (auto _ : state) {
                                         std::memset(tableBuffer().data(), ++fill & 0xFF,
                                                     tableBuffer().size());
                                         benchmark::ClobberMemory();
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ComputeStatistics(kFastest, fastest);
    for (const std::uint32_t value : kValues) {
        benchmark::RegisterBenchmark(rebuildName(kRebuilds[0], value).c_str(),
                                     [value](benchmark::State& state) {
                                         for (auto _ : state) {
                                             tables::buildSaturationTable(value, tableBuffer());
                                             benchmark::ClobberMemory();
                                         }
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ComputeStatistics(kFastest, fastest);
        benchmark::RegisterBenchmark(rebuildName(kRebuilds[1], value).c_str(),
                                     [value](benchmark::State& state) {
                                         for (auto _ : state) {
                                             rebuildOnOneThread(value);
                                             benchmark::ClobberMemory();
                                         }
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ComputeStatistics(kFastest, fastest);
    }
}

// Keeps the best real time of every case while printing as usual: the fastest of its repetitions, which
// is what the code can do when nothing else on the machine gets in the way.
class TimeCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool timed = run.run_type == Run::RT_Iteration || run.aggregate_name == kFastest;
            if (run.error_occurred || !timed) {
                continue;
            }
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto [best, added] = bestSeconds.try_emplace(run.run_name.function_name, seconds);
            if (!added) {
                best->second = std::min(best->second, seconds);
            }
        }
    }
    std::map<std::string, double> bestSeconds;
};

void printRatios(const std::map<std::string, double>& bestSeconds) {
    const auto memset = bestSeconds.find(kMemset);
    if (memset == bestSeconds.end()) {
        return;
    }
    std::printf("\n%-24s %10s %10s %7s %9s\n", "48 MiB", "ms", "memset ms", "ratio", "required");
    for (const std::string& rebuild : kRebuilds) {
        for (const std::uint32_t value : kValues) {
            const std::string name = rebuildName(rebuild, value);
            const auto time = bestSeconds.find(name);
            if (time == bestSeconds.end()) {
                continue;  // filtered out of this run
            }
            const double ratio = time->second / memset->second;
            std::printf("%-24s %10.2f %10.2f %7.2f", name.c_str(), time->second * 1e3, memset->second * 1e3,
                        ratio);
            if (rebuild == kRebuilds[0]) {
                std::printf(" %6s%.1f%s", "<= ", kMostRatio, ratio <= kMostRatio ? "" : "  MISSED");
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::printf("hardware threads: %u, rows built for %s\n", std::thread::hardware_concurrency(),
                detail::supportedSaturationRowsFillers().back().instructionSet);
    if (!tablesMatchFormula()) {
        std::printf("the rebuilt table is off the formula\n");
        return 1;
    }
    registerBenchmarks();
    TimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printRatios(collector.bestSeconds);
    benchmark::Shutdown();
    return 0;
}
