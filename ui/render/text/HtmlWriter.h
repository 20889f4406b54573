// HtmlWriter: writes a styled text as the upper-case HTML that text fields give back: one
// TEXTFORMAT element per paragraph holding a P or LI element, FONT elements kept open across runs
// that look alike, and A, B, I, U and IMG elements. HtmlParser reads this form back.
#pragma once

#include <cstdint>

namespace Vantorium {
class StringBuffer;
class String;
} // namespace Vantorium

namespace Vantorium::Render::Text {

class StyledText;

class HtmlWriter {
public:
    // Empties the buffer, then appends the HTML of the text.
    static void Write(const StyledText& text, StringBuffer& out);
    // An attribute: a blank, the name, =, and the value from pattern in double quotes.
    static void AppendAttribute(StringBuffer& out, const char* name, const char* pattern, const String& value);
    static void AppendAttribute(StringBuffer& out, const char* name, const char* pattern, bool value);
};

} // namespace Vantorium::Render::Text
