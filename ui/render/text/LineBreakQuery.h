// LineBreakQuery: what a document listener that chooses line breaks is shown of the line being
// formatted. Pointers are borrowed for the call; widths are twips less the bullet lead.
#pragma once

#include <cstdint>

namespace Vantorium::Render::Text {

struct LineBreakQuery {
    const char16_t* ParagraphText = nullptr;
    uint64_t ParagraphLength = 0;
    const float* CharX = nullptr;
    uint64_t LineStart = 0;
    uint64_t LineLength = 0;
    float AvailableWidth = 0;
    float LineWidth = 0;
    float BreakX = 0;
    float HyphenWidth = 0;
    uint8_t Alignment = 0;
    // In: the characters kept on the line at the proposed break; the listener may change it.
    uint64_t ProposedBreak = 0;
    bool UseHyphen = false;
};

} // namespace Vantorium::Render::Text
