// The exports of librefinex.so.
#include <cstdlib>

#include "contrast_stretch.h"
#include "refinex/refinex.h"

extern "C" {

int32_t GetProcessingStatus(void) {
    // The environment is read again on every call, so setting or clearing the variable changes the
    // result of the next call without reloading the library.
    return refinex::processingSwitchedOn(std::getenv(REFINEX_PROCESSING_VARIABLE)) ? 1 : 0;
}

int32_t ProcessFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t bits, int32_t reserved) {
    std::size_t bytes = refinex::frameSampleBytes(width, height, bits);
    // Every refusal returns 0 and leaves the pixels unchanged. Frames that pass are stretched in
    // place over exactly the computed sample bytes.
    if (GetProcessingStatus() == 0 || pixels == nullptr || bytes == 0 || reserved != 0) {
        return 0;
    }
    refinex::stretchContrast({pixels, bytes});
    return 1;
}

}  // extern "C"
