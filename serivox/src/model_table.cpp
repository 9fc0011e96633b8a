/*
 * Holds the fixed table of camera names keyed by model code text, and finds a model by a linear
 * scan that returns the first exact match. The table fills all fifty slots, so a lookup compares
 * at most fifty entries. The lookup takes any span, so callers can pass another table in place of
 * kModelTable.
 */
#include "model_table.h"

namespace serivox {

// Codes are matched as text against the code readIdentification builds with lower-case
// hexadecimal. An entry must be written that way to be found: the bytes 0x00 and 0x0a give "000a".
const std::array<ModelEntry, kModelSlots> kModelTable = {{
    {"USB Mono LM010", "0001"},          {"USB Mono LM020", "0002"},
    {"USB Colour LC010", "0003"},        {"USB Colour LC020", "0004"},
    {"USB Mono LM020 NIR", "0005"},      {"USB Mono LM060", "0006"},
    {"USB Colour LC060", "0007"},        {"USB Mono LM080", "0008"},
    {"USB Colour LC080", "0009"},        {"USB Colour LC130", "000a"},
    {"USB Mono LM130", "000b"},          {"USB Colour LC130 HS", "000c"},
    {"USB Mono LM130 HS", "000d"},       {"USB Colour LC200", "000e"},
    {"USB Mono LM200", "000f"},          {"USB Colour LC320", "0010"},
    {"USB Mono LM320", "0011"},          {"USB Colour LC030", "0012"},
    {"USB Mono LM030", "0013"},          {"USB Colour LC030 Board", "0014"},
    {"USB Mono LM030 Board", "0015"},    {"USB Colour LC100", "0016"},
    {"USB Mono LM100", "0017"},          {"USB Log LG100", "0018"},
    {"USB Log LG130", "0019"},           {"USB Mono LM100 NIR", "001a"},
    {"USB Colour LC200 HS", "001B"},     {"USB Mono LM200 HS", "001b"},
    {"USB Colour LC500", "0021"},        {"USB Mono LM500", "0022"},
    {"USB Colour LC500 HS", "0023"},     {"USB Mono LM500 HS", "0024"},
    {"USB Colour LC800", "0030"},        {"USB Mono LM800", "0031"},
    {"USB Colour LC1400", "0040"},       {"USB Mono LM1400", "0041"},
    {"USB Mono LM140", "0102"},          {"USB Mono LM140 L12", "0103"},
    {"USB Mono LM140 NIR", "0104"},      {"USB Colour LC140", "0105"},
    {"USB Mono LM140 Cooled", "0106"},   {"USB Colour LC140 Cooled", "0107"},
    {"USB Log LG140", "0108"},           {"USB Mono LM200 Cooled", "0110"},
    {"USB Colour LC200 Cooled", "0111"}, {"USB Mono LM320 Cooled", "0112"},
    {"USB Line LL2048", "0200"},         {"USB Line LL4096", "0201"},
    {"USB Colour Line LCL2048", "0202"}, {"USB Mono LM030 OEM", "0a01"},
}};

const ModelEntry* findModel(std::span<const ModelEntry> table, std::string_view modelCode) {
    for (const ModelEntry& entry : table) {
        // The string_view is compared with const char*, which compares characters, not pointers.
        // Every code here has four characters, so the empty code left by a failed read matches no
        // entry.
        if (modelCode == entry.code) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace serivox
