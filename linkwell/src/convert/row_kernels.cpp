// Picks the row kernels the processor runs, once.
#include "convert/row_kernels.h"

#include <array>

namespace linkwell::convert::detail {
namespace {

// Up to two sets, fastest first; only the first count entries are set.
struct KernelList {
    std::array<const RowKernels*, 2> sets{};
    std::size_t count = 0;
};

KernelList detectKernels() {
    // Fills the processor feature data before the checks, even when this runs during static
    // initialisation.
    __builtin_cpu_init();
    KernelList list;
    // AVX2 is listed first so bestKernels picks it; a processor with AVX2 lists both sets.
    if (__builtin_cpu_supports("avx2")) {
        list.sets[list.count++] = &avx2Kernels();
    }
    if (__builtin_cpu_supports("ssse3")) {
        list.sets[list.count++] = &ssse3Kernels();
    }
    return list;
}

const KernelList& kernelList() {
    // A local static, so detection runs once, and its initialisation is thread-safe.
    static const KernelList list = detectKernels();
    return list;
}

}  // namespace

std::span<const RowKernels* const> supportedKernels() {
    const KernelList& list = kernelList();
    return {list.sets.data(), list.count};
}

const RowKernels* bestKernels() {
    const KernelList& list = kernelList();
    // Null without SSSE3, so callers fall back to scalar code.
    return list.count > 0 ? list.sets[0] : nullptr;
}

}  // namespace linkwell::convert::detail
