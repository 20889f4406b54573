// LineBreakRules: the characters that may not begin a line (rule 1) or end one (rule 2), one
// table sorted by code point that the paragraph formatter and the line store's option check read.
#pragma once

#include <cstdint>

namespace Vantorium::Render::Text {

class LineBreakRules {
public:
    enum : unsigned { NoLineStart = 1, NoLineEnd = 2 };

    // The rule bits of a character; 0 when it has none.
    static unsigned RulesOf(uint16_t ch);
    static bool MayNotStartLine(uint16_t ch) { return (RulesOf(ch) & NoLineStart) != 0; }
    static bool MayNotEndLine(uint16_t ch) { return (RulesOf(ch) & NoLineEnd) != 0; }
    // Only with bit 0x02 of the options: whether ch carries the rule.
    static bool IsBreakProhibited(uint32_t options, uint16_t ch, unsigned rule)
    {
        return (options & 0x02) != 0 && (RulesOf(ch) & rule) != 0;
    }
    static unsigned EntryCount();
};

} // namespace Vantorium::Render::Text
