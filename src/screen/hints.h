// The key-help line: the bottom screen row shows the text of the innermost situation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

constexpr uint8_t MaxHintDepth = 20;
constexpr size_t HintSlotLength = 160;

struct HintState {
    std::array<std::string, MaxHintDepth> HintStack;  // text shown at depth k in HintStack[k - 1]
    uint8_t HintDepth = 0;
    std::vector<uint8_t> SavedRow;  // the bottom row as it was before the first push
};
extern HintState Hints;

// Shows text (markup) on the bottom row, in the colours current now, over the whole row.
void PushHint(std::string_view text);
// Shows the enclosing text again, or the row as it was before the first push.
void PopHint();

}  // namespace screen
