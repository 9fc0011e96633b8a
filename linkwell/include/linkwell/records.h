/*
 * Records of a USB camera without pointers, in their exact byte layout (little-endian, no padding): the
 * camera data record (flash block 0) and the parameter presets, SaveData (flash block 1).
 */
#ifndef LINKWELL_RECORDS_H
#define LINKWELL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "linkwell/linkwell.h"

#ifdef __cplusplus
#define LINKWELL_STATIC_ASSERT(condition, text) static_assert(condition, text)
extern "C" {
#else
#define LINKWELL_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

#pragma pack(push, 1)

/* One video format of a camera (88 bytes). */
typedef struct FormatEntry {
    char szName[52];        /* shown in the format list */
    uint32_t uHeight;       /* lines per frame (a partial format's current height) */
    uint32_t uWidth;        /* pixels per line (likewise) */
    uint32_t uTransferBits; /* bits per pixel as the camera sends them: 8 or 16 */
    uint32_t uOutputBits;   /* bits per pixel delivered: 8 monochrome, 24 colour */
    uint32_t uPixelCode;    /* selects the conversion of the stream into the delivered image */
    uint32_t uPartial;      /* 0 fixed format; non-zero: the scan area can be set */
    uint32_t uMaxSize;      /* MaxWidth in bits 16-31, MaxHeight in bits 0-15 */
    uint32_t uUnitSize;     /* horizontal unit in bits 16-31, vertical unit in bits 0-15 */
    uint32_t uPosition;     /* left in bits 16-31, top in bits 0-15 */
} FormatEntry;

#define LINKWELL_MAX_FORMATS 16
#define LINKWELL_FEATURE_INQUIRY_COUNT 17

/* The camera data record (2016 bytes): the one description of a camera that every layer shares. */
typedef struct CameraDataRecord {
    uint32_t uFormatCount;   /* valid format entries, 0 to 16 */
    uint32_t uCurrentFormat; /* index of the format in use */
    FormatEntry Formats[LINKWELL_MAX_FORMATS];
    uint32_t uCurrentPreset;     /* parameter preset in use (0 = standard preset) */
    uint32_t uFirmwareVersion;   /* 1 = basic preset layout; above 2 = status checked first */
    CameraDescriptor Descriptor; /* the camera's name as a camera descriptor */
    char szSecondName[255];      /* carried along, not read */
    uint8_t Reserved[2];
    uint32_t uBasicFunctionInquiry; /* bits 0-3: highest preset number the camera offers */
    uint32_t uFeaturePresenceHigh;
    uint32_t uFeaturePresenceLow;
    /* Inquiry words: [k] for k = 0..12 belongs to feature 0x800 + 4k, k = 13..16 to 0x880 + 4(k - 13).
     * Bit 31 present, bit 26 on/off available, bit 25 automatic mode available, bits 12-23 minimum,
     * bits 0-11 maximum, bit 29 this system's own flag. */
    uint32_t uFeatureInquiry[LINKWELL_FEATURE_INQUIRY_COUNT];
} CameraDataRecord;

/* One parameter preset in the basic layout (firmware version 1), 34 bytes. */
typedef struct PresetBasic {
    uint16_t Left, Top, Width, Height;
    uint16_t Shutter;
    uint16_t Brightness;
    uint8_t Gain, Red, Green, Blue, Gamma;
    uint8_t Reserved;
    uint16_t Saturation;
    uint16_t Bits;
    uint16_t Format;
    uint16_t TriggerMode;
    uint16_t CommandDelay;
    uint16_t CommandExposure;
    uint16_t SignalInfo;
    uint16_t uiStateComplete;
} PresetBasic;

/* One parameter preset in the extended layout (every other firmware version), 50 bytes. */
typedef struct PresetExtended {
    uint16_t Left, Top, Width, Height;
    uint16_t Shutter;
    uint16_t Brightness;
    uint8_t Gain, Red, Green, Blue, Gamma;
    uint8_t Saturation;
    uint8_t Bits;
    uint8_t Format;
    uint8_t TriggerMode;
    uint8_t CommandExposure;
    uint8_t CommandDelay;
    uint8_t Reserved;
    uint16_t SignalInfo;
    uint16_t uiStateComplete;
    uint16_t FrameExposure;
    uint16_t Sharpness;
    uint16_t AutoExposure;
    uint16_t Iris;
    uint16_t Pan;
    uint16_t Tilt;
    uint8_t Reserved2[10];
} PresetExtended;

#define LINKWELL_PRESET_COUNT 4

/* SaveData, the preset block: byte 0 the current preset index (0 to 3), byte 1 reserved. */
typedef struct SaveDataBasic {
    uint8_t uCurrentPreset;
    uint8_t Reserved;
    PresetBasic Presets[LINKWELL_PRESET_COUNT];
} SaveDataBasic;

typedef struct SaveDataExtended {
    uint8_t uCurrentPreset;
    uint8_t Reserved;
    PresetExtended Presets[LINKWELL_PRESET_COUNT];
} SaveDataExtended;

#pragma pack(pop)

LINKWELL_STATIC_ASSERT(sizeof(FormatEntry) == 88, "format entry is 88 bytes");
LINKWELL_STATIC_ASSERT(sizeof(CameraDataRecord) == 2016, "camera data record is 2016 bytes");
LINKWELL_STATIC_ASSERT(offsetof(CameraDataRecord, uCurrentPreset) == 1416, "current preset at 1416");
LINKWELL_STATIC_ASSERT(offsetof(CameraDataRecord, Descriptor) == 1424, "descriptor at 1424");
LINKWELL_STATIC_ASSERT(offsetof(CameraDataRecord, uBasicFunctionInquiry) == 1936, "inquiry at 1936");
LINKWELL_STATIC_ASSERT(offsetof(CameraDataRecord, uFeatureInquiry) == 1948, "feature words at 1948");
LINKWELL_STATIC_ASSERT(sizeof(PresetBasic) == 34, "basic preset is 34 bytes");
LINKWELL_STATIC_ASSERT(sizeof(PresetExtended) == 50, "extended preset is 50 bytes");
LINKWELL_STATIC_ASSERT(sizeof(SaveDataBasic) == 138, "basic SaveData is 138 bytes");
LINKWELL_STATIC_ASSERT(sizeof(SaveDataExtended) == 202, "extended SaveData is 202 bytes");

#ifdef __cplusplus
}
#endif

#endif /* LINKWELL_RECORDS_H */
