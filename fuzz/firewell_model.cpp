// Firewell's model reader on any text: a model or a refusal naming what is wrong, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const firewell::ModelResult result = firewell::parseModel(text, "fuzz.json");
    if (!result.model && result.error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
