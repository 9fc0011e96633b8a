/*
 * Refinex: the frame processing Orvista applies to the session frames it saves.
 *
 * Plain C interface. Processing is off unless the operator turns it on by setting the environment
 * variable REFINEX_PROCESSING to 1 for the program; the variable is read at every call.
 *
 * The processing is a contrast stretch: the darkest sample of a frame becomes 0, the brightest 255, and
 * the samples between are spread linearly over 0 to 255. A colour frame is stretched with one range
 * over all its components, so its colours keep their balance. A frame whose samples are all equal is
 * left as it is. The frame keeps its size and layout: only sample values change.
 */
#ifndef REFINEX_REFINEX_H
#define REFINEX_REFINEX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define REFINEX_API __attribute__((visibility("default")))
#else
#define REFINEX_API
#endif

/* The environment variable that turns processing on when its value is "1". */
#define REFINEX_PROCESSING_VARIABLE "REFINEX_PROCESSING"

/* 1 when processing is on, 0 when it is off. */
REFINEX_API int32_t GetProcessingStatus(void);

/*
 * Processes a frame in place: `pixels` holds width × height × bits / 8 bytes (8 bits: one grey sample a
 * pixel; 24 bits: blue, green, red), rows in any order, with or without padding as long as every byte
 * in the range is a sample. `reserved` must be 0. Result: 1 when the frame was processed, 0 when
 * processing is off or the arguments are not a frame (null pixels, a size that is not positive, bits
 * other than 8 or 24, reserved not 0); the frame is then untouched.
 */
REFINEX_API int32_t ProcessFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t bits,
                                 int32_t reserved);

#ifdef __cplusplus
}
#endif

#endif /* REFINEX_REFINEX_H */
