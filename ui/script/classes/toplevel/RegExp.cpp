#include "ui/script/classes/toplevel/RegExp.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/MovieHeapContext.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/toplevel/String.h"

#include <pcre.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorium::Wqo {

namespace {

enum : int32_t { RegExpWithFlags = 1100, NotARegExp = 1004 };
// 33 pairs and PCRE's work area.
constexpr int VectorSize = instance::RegExp::VectorSize;

// UTF-8 as PCRE accepts it: no overlong forms, nothing above U+10FFFF, and no surrogates except
// where surrogates is given, which then tells whether any was met.
bool IsValidUtf8(const unsigned char* p, size_t size, bool* surrogates)
{
    size_t i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (size - i <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (!surrogates) return false;
            *surrogates = true;
        }
        i += n + 1;
    }
    return true;
}

// fromCharCode encodes each surrogate on its own (ED A0..BF xx), which PCRE refuses: the copy that
// is matched instead holds U+E000..U+E7FF there (EE 80..9F xx), of the same length, so every byte
// offset still names the same place of the script's text.
void MaskSurrogates(std::string& text)
{
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i + 1]);
        if (static_cast<unsigned char>(text[i]) == 0xED && b >= 0xA0 && b <= 0xBF) {
            text[i] = char(0xEE);
            text[i + 1] = char(b - 0x20);
            i += 2;
        }
    }
}

// Script patterns follow the language's rules where PCRE's differ; the pattern PCRE compiles is
// rewritten so that:
// - a backreference to a group that has not matched, or that encloses it, matches the empty text;
// - `.`, `^` and `$` know the four line terminators (LF, CR, U+2028, U+2029), and `$` without the
//   m flag matches only at the very end;
// - \s and \S take every Unicode space separator, \v is the vertical tab, \uXXXX a character
//   (a pair of surrogate escapes the character they encode);
// - [] matches nothing and [^] any character;
// - under the i flag, the few characters PCRE joins to letters of other cases match as written;
// - a quantified group that holds groups keeps the span of its last iteration in a group of its
//   own (hidden from scripts), so that groups left from earlier iterations can be cleared after
//   the match, and one that may repeat no times refuses an iteration that matched nothing (a
//   callout after its span); where the pattern has backreferences, an empty group also marks
//   where each iteration starts, and a reference to a group inside takes only what was matched
//   after that mark (a pair of callouts).
class PatternRewriter {
public:
    PatternRewriter(std::string_view source, int options, instance::RegExp::Layout& layout)
        : Source(source), Options(options), FlagOptions(options), Result(layout)
    {
    }

    std::string Rewrite()
    {
        Walk(); // which groups are quantified and hold groups
        // PCRE refuses groups nested deeper than this; so is the pattern, as it stands, before
        // the rewrite's per-group work grows with the depth.
        if (Deepest > MaxDepth) return std::string(Source);
        // Iteration marks serve only backreferences.
        if (!Backreferences)
            for (Plan& plan : Plans) plan.Marker = false;
        Walk(); // the number PCRE gives each group
        std::string out;
        out.reserve(Source.size() + 16);
        Out = &out;
        Walk();
        return out;
    }

private:
    static constexpr const char* LineEnd = "\\n\\r\\x{2028}\\x{2029}";
    // White space and line terminators: the five controls and every Unicode separator (spelt
    // out: a property test would cost every character a table lookup).
    static constexpr const char* Space =
        "\\t\\n\\x0B\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}";

    struct Plan {
        bool Hidden = false; // a group of its own records each iteration's span
        bool Check = false;  // empty iterations are refused
        bool Marker = false; // an empty group marks where each iteration starts
    };
    struct OpenGroup {
        size_t Order;  // among the groups of the pattern
        int Script;    // the script's number, 0 when it captures nothing
        int Pcre;      // PCRE's number of the group, or of its hidden span
        int ScriptsBefore;
        int InnerFirst;
        bool Wrapped;
        std::string_view Name; // of a named group
        int Marker;            // PCRE's number of the iteration marker, 0 without one
        int Outer;             // the options in force after the group
    };

    void Emit(std::string_view text)
    {
        if (Out) Out->append(text);
    }
    void Emit(char c)
    {
        if (Out) Out->push_back(c);
    }
    static bool IsHex(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
    // Four hex digits at i.
    bool Hex4(size_t i, uint32_t& out) const
    {
        if (i + 4 > Source.size()) return false;
        out = 0;
        for (size_t k = i; k < i + 4; ++k) {
            const char c = Source[k];
            if (!IsHex(c)) return false;
            out = out * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return true;
    }

    // Whether a quantifier starts at i; minZero tells whether it allows no iteration.
    bool QuantifierAt(size_t i, bool& minZero) const
    {
        if (i >= Source.size()) return false;
        const char c = Source[i];
        if (c == '*' || c == '?' || c == '+') {
            minZero = c != '+';
            return true;
        }
        if (c != '{') return false;
        size_t j = i + 1;
        const size_t digits = j;
        bool zero = true;
        for (; j < Source.size() && Source[j] >= '0' && Source[j] <= '9'; ++j) zero = zero && Source[j] == '0';
        if (j == digits) return false;
        if (j < Source.size() && Source[j] == ',') {
            ++j;
            while (j < Source.size() && Source[j] >= '0' && Source[j] <= '9') ++j;
        }
        if (j >= Source.size() || Source[j] != '}') return false;
        minZero = zero;
        return true;
    }

    // An escape at i (the backslash); returns the index after it.
    size_t Escape(size_t i, bool inClass)
    {
        const size_t n = Source.size();
        if (i + 1 >= n) {
            Emit('\\');
            return n;
        }
        const char c = Source[i + 1];
        if (c == 's') {
            Emit(inClass ? Space : "[" + std::string(Space) + "]");
            return i + 2;
        }
        if (c == 'S') {
            // Inside a class: PCRE's wider space set, less what it adds to the script's.
            Emit(inClass ? "\\P{Xsp}\\x{85}\\x{180E}" : "[^" + std::string(Space) + "]");
            return i + 2;
        }
        if (c == 'v') {
            Emit("\\x0B");
            return i + 2;
        }
        if (c == 'u') {
            uint32_t cp = 0, low = 0;
            if (!Hex4(i + 2, cp)) {
                Emit('u');
                return i + 2;
            }
            size_t next = i + 6;
            if (cp >= 0xD800 && cp <= 0xDBFF && Source.substr(next, 2) == "\\u" && Hex4(next + 2, low) && low >= 0xDC00 &&
                low <= 0xDFFF) {
                // A pair written as two escapes is the one character the text holds.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                next += 6;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                // A surrogate on its own is searched where the subject's copy holds it.
                cp += 0x800;
            }
            char code[16];
            std::snprintf(code, sizeof code, "\\x{%X}", unsigned(cp));
            if (!inClass && (Options & PCRE_CASELESS))
                EmitCaseless(code, cp);
            else
                Emit(code);
            return next;
        }
        if (c == 'Q') {
            // Quoted text up to \E is copied as it stands.
            const size_t end = Source.find("\\E", i + 2);
            const size_t stop = end == std::string_view::npos ? n : end + 2;
            Emit(Source.substr(i, stop - i));
            return stop;
        }
        if (!inClass && c >= '1' && c <= '9') {
            Backreferences = true;
            // The longest run of digits that names a group.
            const int total = int(Result.Groups.size()) - 1;
            size_t j = i + 2;
            int number = c - '0';
            while (j < n && Source[j] >= '0' && Source[j] <= '9' && number * 10 + (Source[j] - '0') <= total)
                number = number * 10 + (Source[j++] - '0');
            if (number <= total) {
                bool enclosing = false;
                for (const OpenGroup& g : Open) enclosing = enclosing || g.Script == number;
                if (enclosing) {
                    Emit("(?:)");
                } else {
                    const int group = Result.Groups[size_t(number)];
                    const std::string pcre = std::to_string(group);
                    const std::vector<int>& markers = size_t(number) < Markers.size() ? Markers[size_t(number)] : NoMarkers;
                    if (markers.empty()) {
                        Emit("(?(" + pcre + ")\\" + pcre + ")");
                    } else {
                        // Inside a quantified group, only what the current iteration matched.
                        const std::string fresh = Callout({Layout::Callout::Fresh, group, markers});
                        const std::string stale = Callout({Layout::Callout::Stale, group, markers});
                        Emit("(?:" + fresh + "\\" + pcre + "|" + stale + ")");
                    }
                }
                return j;
            }
        }
        // What names a control character, a property or a group is copied as written (the i flag
        // would rewrite its letters).
        size_t end = i + 2;
        if (c == 'c' && end < n) {
            ++end;
        } else if ((c == 'p' || c == 'P') && end < n && Source[end] == '{') {
            const size_t found = Source.find('}', end + 1);
            if (found != std::string_view::npos) end = found + 1;
        } else if ((c == 'k' || c == 'g') && end < n) {
            const char open = Source[end];
            const char close = open == '{' ? '}' : open == '<' ? '>' : open == '\'' ? '\'' : 0;
            const size_t found = close ? Source.find(close, end + 1) : std::string_view::npos;
            if (found != std::string_view::npos) end = found + 1;
        }
        Emit(Source.substr(i, end - i));
        return end;
    }

    using Layout = instance::RegExp::Layout;

    // The callout that makes check, or nothing when PCRE's numbers have run out.
    std::string Callout(Layout::Callout check)
    {
        if (!Out || Result.Callouts.size() >= 254) return {};
        Result.Callouts.push_back(std::move(check));
        return "(?C" + std::to_string(Result.Callouts.size()) + ")";
    }

    // Characters that PCRE's caseless matching joins to letters of other cases although the
    // script's case rule (a character is its single upper-case form, unless that takes a
    // non-ASCII character to ASCII) keeps them apart: long s, the Kelvin, Angstrom and Ohm signs
    // and capital sharp s.
    static constexpr const char* Unjoined = "[\\x{17F}\\x{212A}\\x{212B}\\x{2126}\\x{1E9E}]";

    // One character of the pattern (its PCRE form in text) under the i flag.
    void EmitCaseless(std::string_view text, uint32_t cp)
    {
        uint32_t keepOut = 0;
        switch (cp) {
        case 0x17F:
        case 0x212A:
        case 0x212B:
        case 0x2126:
        case 0x1E9E:
            Emit("(?-i:");
            Emit(text);
            Emit(')');
            return;
        case 's': case 'S': keepOut = 0x17F; break;
        case 'k': case 'K': keepOut = 0x212A; break;
        case 0xE5: case 0xC5: keepOut = 0x212B; break;
        case 0x3C9: case 0x3A9: keepOut = 0x2126; break;
        case 0xDF: keepOut = 0x1E9E; break;
        default: Emit(text); return;
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", unsigned(keepOut));
        Emit("(?:(?!(?-i:\\x{");
        Emit(hex);
        Emit("}))");
        Emit(text);
        Emit(')');
    }

    // A plain character at i under the i flag; returns the index after it.
    size_t Literal(size_t i)
    {
        const size_t n = Source.size();
        const unsigned char lead = static_cast<unsigned char>(Source[i]);
        const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > n || length == 1) {
            EmitCaseless(Source.substr(i, 1), lead);
            return i + 1;
        }
        uint32_t cp = lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(Source[i + k]) & 0x3F);
        EmitCaseless(Source.substr(i, length), cp);
        return i + length;
    }

    // A group's opening at i; returns the index after what was copied.
    size_t OpenAt(size_t i)
    {
        const size_t n = Source.size();
        const size_t order = Order++;
        const Plan plan = order < Plans.size() ? Plans[order] : Plan{};
        bool capturing = true;
        if (i + 1 < n && Source[i + 1] == '*') {
            capturing = false; // a PCRE verb such as (*FAIL)
        } else if (i + 1 < n && Source[i + 1] == '?') {
            const std::string_view rest = Source.substr(i + 2);
            capturing = rest.substr(0, 2) == "P<" || rest.substr(0, 1) == "'" ||
                        (rest.substr(0, 1) == "<" && rest.substr(0, 2) != "<=" && rest.substr(0, 2) != "<!");
        }
        OpenGroup g{order, 0, 0, Scripts, 0, plan.Hidden || plan.Check || plan.Marker, {}, 0, Options};
        if (capturing && Source.substr(i, 4) == "(?P<") {
            const size_t end = Source.find('>', i + 4);
            if (end != std::string_view::npos) g.Name = Source.substr(i + 4, end - i - 4);
        }
        if (g.Wrapped) Emit("(?:");
        if (plan.Marker) {
            Emit("()");
            g.Marker = ++Pcres;
        }
        if (plan.Hidden) {
            Emit('(');
            g.Pcre = ++Pcres;
        }
        if (capturing) {
            g.Script = ++Scripts;
            const int pcre = ++Pcres;
            if (!plan.Hidden) g.Pcre = pcre;
            if (Numbering.size() <= size_t(g.Script)) Numbering.resize(size_t(g.Script) + 1);
            Numbering[size_t(g.Script)] = pcre;
            if (Around.size() <= size_t(g.Script)) Around.resize(size_t(g.Script) + 1);
            Around[size_t(g.Script)].clear();
            for (const OpenGroup& outer : Open)
                if (outer.Marker) Around[size_t(g.Script)].push_back(outer.Marker);
            if (g.Marker) Around[size_t(g.Script)].push_back(g.Marker);
        }
        g.InnerFirst = Pcres + 1;
        Open.push_back(g);
        Deepest = std::max(Deepest, Open.size());
        Emit('(');
        // The condition of a conditional group, (?(1)...) or (?(<name>)...), is no group.
        if (Source.substr(i, 3) == "(?(") {
            const size_t end = Source.find(')', i + 3);
            if (end != std::string_view::npos) {
                Emit(Source.substr(i + 1, end - i));
                return end + 1;
            }
        }
        // A group's name and inline option letters are copied as written: they are no
        // characters to match, which the i flag would rewrite.
        const size_t header = HeaderEnd(i);
        Emit(Source.substr(i + 1, header - i - 1));
        SetInlineOptions(i, header);
        return header;
    }

    // Inline options, "(?s)" or "(?m-i:", change how the rest of the enclosing group or this
    // group's pattern is rewritten, as they change how PCRE reads it.
    void SetInlineOptions(size_t i, size_t header)
    {
        if (header <= i + 2 || header >= Source.size() || Source[i + 1] != '?') return;
        const char after = Source[header];
        if (after != ')' && after != ':') return;
        int options = Options;
        bool on = true;
        for (size_t k = i + 2; k < header; ++k) {
            int bit = 0;
            switch (Source[k]) {
            case '-': on = false; continue;
            case 'i': bit = PCRE_CASELESS; break;
            case 'm': bit = PCRE_MULTILINE; break;
            case 's': bit = PCRE_DOTALL; break;
            case 'x': bit = PCRE_EXTENDED; break;
            default: return; // not an option setting: PCRE refuses it or reads it otherwise
            }
            options = on ? options | bit : options & ~bit;
        }
        Options = options;
        if (after == ')') Open.back().Outer = options;
    }

    // The end of what follows the '(' at i before the group's pattern: "?P<name>", "?<name>" or
    // "?'name'" of a named group, the option letters of "(?i)" or "(?s-m:", else just the '('.
    size_t HeaderEnd(size_t i) const
    {
        const size_t n = Source.size();
        if (i + 2 >= n || Source[i + 1] != '?') return i + 1;
        const std::string_view rest = Source.substr(i + 2);
        // A named backreference or call, "(?P=name)", "(?P>name)" or "(?&name)": its name up to the
        // ')' that ends it (which closes it as any group).
        if (rest.substr(0, 2) == "P=" || rest.substr(0, 2) == "P>" || rest[0] == '&') {
            const size_t end = Source.find(')', i + 2);
            return end == std::string_view::npos ? i + 1 : end;
        }
        char close = 0;
        size_t from = i + 3;
        if (rest.substr(0, 2) == "P<") {
            close = '>';
            from = i + 4;
        } else if (rest[0] == '\'') {
            close = '\'';
        } else if (rest[0] == '<' && rest.substr(0, 2) != "<=" && rest.substr(0, 2) != "<!") {
            close = '>';
        }
        if (close) {
            const size_t end = Source.find(close, from);
            return end == std::string_view::npos ? i + 1 : end + 1;
        }
        size_t j = i + 2;
        while (j < n && (std::isalpha(static_cast<unsigned char>(Source[j])) || Source[j] == '-')) ++j;
        return j;
    }

    void CloseAt(size_t i)
    {
        Emit(')');
        if (Open.empty()) return;
        const OpenGroup g = Open.back();
        Open.pop_back();
        Options = g.Outer;
        bool minZero = false;
        const bool quantified = QuantifierAt(i + 1, minZero);
        const bool holdsGroups = Scripts > g.ScriptsBefore + (g.Script ? 1 : 0);
        if (!Out && Plans.size() <= g.Order) Plans.resize(g.Order + 1);
        if (!Out) {
            // Planned on the first walk, from what the group holds.
            Plan& plan = Plans[g.Order];
            if (Planned <= g.Order) {
                plan.Hidden = quantified && holdsGroups && !g.Script;
                plan.Check = quantified && minZero && (holdsGroups || g.Script);
                plan.Marker = quantified && (holdsGroups || g.Script);
            }
        }
        if (!g.Wrapped && !(quantified && holdsGroups)) return;
        if (Out && quantified && holdsGroups && g.Pcre)
            Result.Repeats.push_back({g.Pcre, g.InnerFirst, Pcres});
        if (g.Wrapped) {
            if (g.Pcre && Plans[g.Order].Hidden) Emit(')');
            if (Plans[g.Order].Check) Emit(Callout({Layout::Callout::Empty, g.Pcre, {}}));
            Emit(')');
        }
    }

    void Walk()
    {
        Options = FlagOptions;
        Open.clear();
        Order = 0;
        Scripts = 0;
        Pcres = 0;
        Numbering.assign(1, 0);
        Around.clear();
        const size_t n = Source.size();
        size_t i = 0;
        while (i < n) {
            const char c = Source[i];
            if (c == '\\') {
                i = Escape(i, false);
            } else if (c == '[') {
                i = Class(i);
            } else if (c == '(' && Source.substr(i, 4) == "(?P=" && Source.find(')', i) != std::string_view::npos) {
                // A named backreference, like a numbered one, matches empty where its group has
                // not matched or encloses it.
                const size_t end = Source.find(')', i);
                const std::string_view name = Source.substr(i + 4, end - i - 4);
                Backreferences = true;
                bool enclosing = false;
                for (const OpenGroup& g : Open) enclosing = enclosing || (!g.Name.empty() && g.Name == name);
                if (enclosing) {
                    Emit("(?:)");
                } else {
                    Emit("(?(<");
                    Emit(name);
                    Emit(">)");
                    Emit(Source.substr(i, end + 1 - i));
                    Emit(')');
                }
                i = end + 1;
            } else if (c == '(') {
                i = OpenAt(i);
                if (Deepest > MaxDepth) return;
            } else if (c == ')') {
                CloseAt(i++);
            } else if (c == '.' && !(Options & PCRE_DOTALL)) {
                Emit("[^");
                Emit(LineEnd);
                Emit(']');
                ++i;
            } else if (c == '^' && (Options & PCRE_MULTILINE)) {
                Emit("(?<![^");
                Emit(LineEnd);
                Emit("])");
                ++i;
            } else if (c == '$') {
                if (Options & PCRE_MULTILINE) {
                    Emit("(?![^");
                    Emit(LineEnd);
                    Emit("])");
                } else {
                    Emit("\\z");
                }
                ++i;
            } else if (c == '#' && (Options & PCRE_EXTENDED)) {
                const size_t end = Source.find('\n', i);
                const size_t stop = end == std::string_view::npos ? n : end + 1;
                Emit(Source.substr(i, stop - i));
                i = stop;
            } else if (Options & PCRE_CASELESS) {
                i = Literal(i);
            } else {
                Emit(c);
                ++i;
            }
        }
        Planned = Plans.size();
        if (!Out) {
            Result.Groups = Numbering;
            Result.PcreGroups = Pcres;
            Markers = Around;
        }
    }

    // A class at i (its '['); returns the index after it.
    size_t Class(size_t i)
    {
        const size_t n = Source.size();
        size_t j = i + 1;
        const bool negated = j < n && Source[j] == '^';
        if (negated) ++j;
        if (j < n && Source[j] == ']') {
            Emit(negated ? "[\\d\\D]" : "(?!)");
            return j + 1;
        }
        const size_t mark = Out ? Out->size() : 0;
        Emit(Source.substr(i, j - i));
        // What the caseless form leaves out or writes otherwise: the class's single unjoined
        // characters, and ranges that hold one (split around it, so that it brings in no letter
        // of another case), as spans of the output with their replacement.
        struct Edit {
            size_t Begin, End;
            std::string Text;
        };
        std::vector<Edit> edits;
        bool rangeEnd = false;
        size_t rangeAt = 0;
        int64_t rangeLow = -1;
        while (j < n && Source[j] != ']') {
            const size_t from = j;
            const size_t at = Out ? Out->size() : 0;
            uint32_t cp = 0;
            int64_t code = -1; // the one character written, when it is one
            if (Source[j] == '\\') {
                j = Escape(j, true);
                code = EscapedCharacter(from, j);
                if (j != from + 6 || Source[from + 1] != 'u' || !Hex4(from + 2, cp)) cp = 0;
            } else if (Source[j] == '[') {
                // Not the start of a POSIX class name.
                Emit("\\[");
                code = '[';
                ++j;
            } else {
                const unsigned char lead = static_cast<unsigned char>(Source[j]);
                const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                if (length > 1 && j + length <= n) {
                    cp = lead & (0x3F >> (length - 1));
                    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(Source[j + k]) & 0x3F);
                    Emit(Source.substr(j, length));
                    j += length;
                } else {
                    Emit(Source[j++]);
                }
                code = length > 1 && from + length <= n ? int64_t(cp) : int64_t(lead);
            }
            const bool rangeStart = j + 1 < n && Source[j] == '-' && Source[j + 1] != ']';
            if (Out && IsUnjoined(cp) && !rangeStart && !rangeEnd) edits.push_back({at - mark, Out->size() - mark, {}});
            if (Out && rangeEnd && rangeLow >= 0 && code >= rangeLow)
                if (std::string split = SplitRange(uint32_t(rangeLow), uint32_t(code)); !split.empty())
                    edits.push_back({rangeAt - mark, Out->size() - mark, split == "-" ? std::string() : split});
            if (rangeStart) {
                rangeAt = at;
                rangeLow = code;
            }
            rangeEnd = rangeStart;
            if (rangeStart) Emit(Source[j++]);
        }
        if (j < n) {
            Emit(']');
            ++j;
        }
        if (Out && (Options & PCRE_CASELESS)) {
            // Caseless apart from the characters PCRE joins too widely, which match only as
            // written: the caseless form leaves them out, so that "k" does not find the Kelvin
            // sign through it.
            std::string set = Out->substr(mark);
            Out->resize(mark);
            std::string folded = set;
            for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
                folded.replace(edit->Begin, edit->End - edit->Begin, edit->Text);
            // A negated class is any character its positive form refuses: taking the exact
            // form's matches as well would let "A" through [^a].
            if (negated) {
                for (std::string* text : {&set, &folded}) {
                    text->erase(1, 1);
                    if (text->size() > 1 && (*text)[1] == '^') text->insert(1, 1, '\\');
                }
            }
            if (folded == "[]") folded = "(?!)";
            if (negated) Emit("(?:(?!");
            Emit("(?:(?!(?-i:");
            Emit(Unjoined);
            Emit("))");
            Emit(folded);
            Emit("|(?-i:");
            Emit(set);
            Emit("))");
            if (negated) Emit(")[\\d\\D])");
        }
        return j;
    }

    static bool IsUnjoined(uint32_t cp)
    {
        return cp == 0x17F || cp == 0x212A || cp == 0x212B || cp == 0x2126 || cp == 0x1E9E;
    }

    // The range low-high without its unjoined characters, in PCRE's escapes: empty when it holds
    // none, "-" when nothing is left.
    static std::string SplitRange(uint32_t low, uint32_t high)
    {
        static constexpr uint32_t Sorted[] = {0x17F, 0x1E9E, 0x2126, 0x212A, 0x212B};
        std::string out;
        bool split = false;
        uint32_t first = low;
        const auto piece = [&](uint32_t a, uint32_t b) {
            char text[40];
            if (a == b)
                std::snprintf(text, sizeof text, "\\x{%X}", unsigned(a));
            else
                std::snprintf(text, sizeof text, "\\x{%X}-\\x{%X}", unsigned(a), unsigned(b));
            out += text;
        };
        for (const uint32_t u : Sorted) {
            if (u < first || u > high) continue;
            split = true;
            if (u > first) piece(first, u - 1);
            first = u + 1;
        }
        if (!split) return {};
        if (first <= high) piece(first, high);
        return out.empty() ? "-" : out;
    }

    // The character a class escape from..end stands for, or -1 for a set such as \d (\x is
    // copied on its own, its digits as the characters after it).
    int64_t EscapedCharacter(size_t from, size_t end) const
    {
        if (from + 1 >= end) return -1;
        const char c = Source[from + 1];
        uint32_t cp = 0;
        if (c == 'u') {
            uint32_t low = 0;
            if (end == from + 6 && Hex4(from + 2, cp)) return cp >= 0xD800 && cp <= 0xDFFF ? cp + 0x800 : cp;
            if (end == from + 12 && Hex4(from + 2, cp) && Hex4(from + 8, low))
                return 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            return end == from + 2 ? 'u' : -1;
        }
        if (end != from + 2) {
            // \cX; other longer forms (properties, quoted text) are no one character.
            if (c == 'c' && end == from + 3 && std::isalpha(static_cast<unsigned char>(Source[from + 2])))
                return Source[from + 2] % 32;
            return -1;
        }
        switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'f': return '\f';
        case 'v': return 0x0B;
        case 'b': return 0x08;
        case '0': return 0;
        default: break;
        }
        if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return -1;
        return static_cast<unsigned char>(c);
    }

    std::string_view Source;
    int Options;           // in force where the walk is
    const int FlagOptions; // those of the flags
    instance::RegExp::Layout& Result;
    std::string* Out = nullptr;
    std::vector<Plan> Plans;
    size_t Planned = 0; // plans made by an earlier walk
    std::vector<OpenGroup> Open;
    static constexpr size_t MaxDepth = 250;
    size_t Deepest = 0;
    bool Backreferences = false;
    std::vector<int> Numbering;
    // Iteration markers of the quantified groups around each script group: those of this walk,
    // and those the last walk found.
    std::vector<std::vector<int>> Around, Markers;
    inline static const std::vector<int> NoMarkers;
    size_t Order = 0;
    int Scripts = 0;
    int Pcres = 0;
};

// The checks PCRE calls out for (see PatternRewriter); a result above 0 fails the path.
int CheckCallout(pcre_callout_block* block)
{
    const auto* layout = static_cast<const instance::RegExp::Layout*>(block->callout_data);
    if (!layout || block->callout_number < 1 || size_t(block->callout_number) > layout->Callouts.size()) return 0;
    const instance::RegExp::Layout::Callout& check = layout->Callouts[size_t(block->callout_number - 1)];
    const int* v = block->offset_vector;
    const auto set = [&](int group) { return group < block->capture_top && v[2 * group] >= 0; };
    if (check.What == instance::RegExp::Layout::Callout::Empty)
        return set(check.Group) && v[2 * check.Group] == v[2 * check.Group + 1] ? 1 : 0;
    bool fresh = set(check.Group);
    for (const int marker : check.Markers)
        if (fresh && set(marker) && v[2 * check.Group] < v[2 * marker]) fresh = false;
    return fresh == (check.What == instance::RegExp::Layout::Callout::Fresh) ? 0 : 1;
}

instance::RegExp* AsRegExp(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
    return dynamic_cast<instance::RegExp*>(static_cast<ScriptObject*>(value.GetObject()));
}

ASString Piece(ASStringManager& strings, const char* bytes, size_t size)
{
    ASString s(strings);
    s = "";
    s.Append(bytes, size);
    return s;
}

// Character positions of a subject's bytes and back, through the subject's own kept tables.
class TextPositions {
public:
    explicit TextPositions(const ASString& subject) : Subject(subject), Text(subject.ToCStr()), Size(subject.GetSize())
    {
    }
    size_t Length() const { return Subject.GetLength(); }
    int32_t CharOf(size_t byte) const { return int32_t(Subject.GetCharIndex(byte)); }
    size_t ByteOf(int32_t index) const { return index <= 0 ? 0 : Subject.GetByteOffset(size_t(index)); }
    // The byte offset of the character after the one at byte.
    size_t After(size_t byte) const
    {
        if (byte >= Size) return Size + 1;
        ++byte;
        while (byte < Size && (static_cast<unsigned char>(Text[byte]) & 0xC0) == 0x80) ++byte;
        return byte;
    }

private:
    const ASString& Subject;
    const char* Text;
    size_t Size;
};

// The RegExp a String method works with: the argument itself, or a new one from its text. Null
// with nothing pending for undefined and null; null with the error pending when construction failed.
instance::RegExp* PatternOf(ScriptVM& vm, const ScriptValue& pattern, ScriptPtr<ScriptObject>& made)
{
    if (pattern.IsUndefined() || pattern.IsNull()) return nullptr;
    if (instance::RegExp* r = AsRegExp(pattern)) return r;
    ASString text(vm.GetStringManager());
    if (!pattern.ToString(text)) return nullptr;
    const ScriptValue arg(text);
    vm.ConstructBuiltinObject(made, "RegExp", 1, &arg);
    return made ? dynamic_cast<instance::RegExp*>(made.Get()) : nullptr;
}

#define ORV_REGEXP_METHOD(name)                                                                                        \
    void name(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,              \
              unsigned argc, const ScriptValue* argv)

// The RegExp this of a method; TypeError 1004 for anything else.
instance::RegExp* RegExpThis(ScriptVM& vm, const ScriptValue& thisValue)
{
    if (instance::RegExp* r = AsRegExp(thisValue)) return r;
    vm.ThrowTypeError(ScriptError(NotARegExp, vm));
    return nullptr;
}

ORV_REGEXP_METHOD(GetSource)
{
    (void)argc, (void)argv;
    if (instance::RegExp* r = RegExpThis(vm, thisValue)) result.AssignString(r->Source);
}

template <int Bit>
ORV_REGEXP_METHOD(GetFlag)
{
    (void)argc, (void)argv;
    instance::RegExp* r = RegExpThis(vm, thisValue);
    if (!r) return;
    result.SetBool(Bit == 0 ? r->Global : (r->Options & Bit) != 0);
}

ORV_REGEXP_METHOD(GetLastIndex)
{
    (void)argc, (void)argv;
    if (instance::RegExp* r = RegExpThis(vm, thisValue)) result.SetInt32(r->LastIndex);
}

ORV_REGEXP_METHOD(SetLastIndex)
{
    (void)result;
    instance::RegExp* r = RegExpThis(vm, thisValue);
    int32_t value = 0;
    if (r && argc >= 1 && argv[0].ToInt32(value)) r->LastIndex = value;
}

// exec and test take a String parameter: null and undefined search the null string's empty text.
bool SubjectArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, ASString& out)
{
    if (argc == 0 || argv[0].IsUndefined() || argv[0].IsNull()) {
        out = argc == 0 ? "undefined" : "";
        return true;
    }
    (void)vm;
    return argv[0].ToString(out);
}

ORV_REGEXP_METHOD(Exec)
{
    instance::RegExp* r = RegExpThis(vm, thisValue);
    ASString subject(vm.GetStringManager());
    if (r && SubjectArgument(vm, argc, argv, subject)) r->Exec(vm, subject, result);
}

ORV_REGEXP_METHOD(Test)
{
    instance::RegExp* r = RegExpThis(vm, thisValue);
    ASString subject(vm.GetStringManager());
    if (!r || !SubjectArgument(vm, argc, argv, subject)) return;
    ScriptValue found;
    r->Exec(vm, subject, found);
    if (!vm.IsExceptionPending()) result.SetBool(found.IsObjectKind() && found.GetObject());
}

ORV_REGEXP_METHOD(RegExpPrototypeToString)
{
    (void)argc, (void)argv;
    if (instance::RegExp* r = RegExpThis(vm, thisValue)) result.AssignString(r->TextForm(vm.GetStringManager()));
}

#undef ORV_REGEXP_METHOD

constexpr uint64_t RegExpGetter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0);
constexpr uint64_t RegExpSetter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1);
constexpr uint64_t RegExpOneArg = MethodThunkEntry::Pack(0, 0, 1, 1);

constexpr MethodThunkEntry RegExpInstanceMethods[] = {
    {GetSource, nullptr, "source", nullptr, RegExpGetter},
    {GetFlag<0>, nullptr, "global", nullptr, RegExpGetter},
    {GetFlag<PCRE_CASELESS>, nullptr, "ignoreCase", nullptr, RegExpGetter},
    {GetFlag<PCRE_MULTILINE>, nullptr, "multiline", nullptr, RegExpGetter},
    {GetLastIndex, nullptr, "lastIndex", nullptr, RegExpGetter},
    {SetLastIndex, nullptr, "lastIndex", nullptr, RegExpSetter},
    {GetFlag<PCRE_DOTALL>, nullptr, "dotall", nullptr, RegExpGetter},
    {GetFlag<PCRE_EXTENDED>, nullptr, "extended", nullptr, RegExpGetter},
    {Exec, nullptr, "exec", ScriptVM::BuiltinNamespaceUri, RegExpOneArg},
    {Test, nullptr, "test", ScriptVM::BuiltinNamespaceUri, RegExpOneArg},
};
constexpr MethodThunkEntry RegExpPrototypeRows[] = {
    {RegExpPrototypeToString, nullptr, "toString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
};

ScriptClass* MakeRegExpClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(RegExpClass));
    return block ? new (block) RegExpClass(collector, traits) : nullptr;
}

ScriptInstanceTraits* MakeRegExpInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                               ScriptTraits* parent)
{
    return new (memory) RegExpInstanceTraits(vm, registration, parent);
}

void RegExpFactory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, RegExpClass::Registration, vm.GetObjectTraits(), MakeRegExpClass, nullptr,
                                         0, MakeRegExpInstanceTraits, sizeof(RegExpInstanceTraits));
}

} // namespace

namespace instance {

RegExp::RegExp(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), Source(collector->GetVM()->GetStringManager()),
      CheckedSubject(collector->GetVM()->GetStringManager())
{
    Source = "";
    CheckedSubject = "";
}

RegExp::~RegExp()
{
    if (Extra) pcre_free(Extra);
    if (Code) pcre_free(Code);
}

void RegExp::InitInstance(unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    // Only a missing or undefined pattern leaves the RegExp empty: null reads as the text "null".
    if (argc == 0 || argv[0].IsUndefined()) return;
    const bool flagsGiven = argc >= 2 && !argv[1].IsUndefined() && !argv[1].IsNull();
    if (RegExp* other = AsRegExp(argv[0])) {
        if (flagsGiven) {
            vm.ThrowTypeError(ScriptError(RegExpWithFlags, vm));
            return;
        }
        char flags[8];
        other->FlagText(flags);
        const ASString source = other->Source;
        Compile(source.ToCStr(), source.GetSize(), flags, std::strlen(flags));
        return;
    }
    ASString source(vm.GetStringManager()), flags(vm.GetStringManager());
    flags = "";
    if (!argv[0].ToString(source)) return;
    if (flagsGiven && !argv[1].ToString(flags)) return;
    Compile(source.ToCStr(), source.GetSize(), flags.ToCStr(), flags.GetSize());
}

void RegExp::Compile(const char* source, size_t size, const char* flags, size_t flagsSize)
{
    Source = "";
    Source.Append(source, size);
    for (size_t i = 0; i + 4 <= size; ++i)
        if (std::memcmp(source + i, "(?P<", 4) == 0) HasNamedGroups = true;
    for (size_t i = 0; i < flagsSize; ++i) {
        switch (flags[i]) {
        case 'g': Global = true; break;
        case 'i': Options |= PCRE_CASELESS; break;
        case 'm': Options |= PCRE_MULTILINE; break;
        case 's': Options |= PCRE_DOTALL; break;
        case 'x': Options |= PCRE_EXTENDED; break;
        default: break;
        }
    }
    if (Extra) pcre_free(Extra);
    if (Code) pcre_free(Code);
    Extra = nullptr;
    CompiledCharge.GiveBack();
    const char* error = nullptr;
    int errorOffset = 0;
    Groups = Layout{};
    const std::string pattern =
        PatternRewriter(std::string_view(Source.ToCStr(), Source.GetSize()), Options, Groups).Rewrite();
    Code = pcre_compile(pattern.c_str(), Options, &error, &errorOffset, nullptr);
    if (!Code) return;
    // PCRE 8 matches on the machine stack: bound both the work and the depth of every search.
    Extra = static_cast<pcre_extra*>(pcre_malloc(sizeof(pcre_extra)));
    if (!Extra) {
        pcre_free(Code);
        Code = nullptr;
        return;
    }
    std::memset(Extra, 0, sizeof *Extra);
    Extra->flags = PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    Extra->match_limit = MatchLimit;
    Extra->match_limit_recursion = RecursionLimit;
    if (!Groups.Callouts.empty()) {
        // PCRE's callout hook is one for the process: set once, before any search uses it.
        static const bool hooked = (pcre_callout = CheckCallout, true);
        (void)hooked;
        Extra->flags |= PCRE_EXTRA_CALLOUT_DATA;
        Extra->callout_data = &Groups;
    }
    RawVector.assign(size_t(Groups.PcreGroups + 1) * 3, -1);
    size_t codeBytes = 0;
    pcre_fullinfo(Code, nullptr, PCRE_INFO_SIZE, &codeBytes);
    uint64_t bytes = codeBytes + sizeof(pcre_extra) + RawVector.capacity() * sizeof(int) +
                     Groups.Groups.capacity() * sizeof(int) + Groups.Repeats.capacity() * sizeof(Layout::Repeat);
    for (const Layout::Callout& c : Groups.Callouts) bytes += sizeof(c) + c.Markers.capacity() * sizeof(int);
    ScriptVM* vm = GetCollector()->GetVM();
    MovieHeapContext* heap = vm ? vm->GetHeapContext() : nullptr;
    HeldBytes* account = nullptr;
    if (heap && !heap->ChargeOutsideHeap(bytes, account)) {
        pcre_free(Extra);
        pcre_free(Code);
        Extra = nullptr;
        Code = nullptr;
        if (!vm->IsExceptionPending())
            vm->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    CompiledCharge.Hold(account, bytes);
}

const char* RegExp::MatchableText(const ASString& subject)
{
    if (subject != CheckedSubject || CheckedSubject.IsEmpty()) {
        bool surrogates = false;
        CheckedValid =
            IsValidUtf8(reinterpret_cast<const unsigned char*>(subject.ToCStr()), subject.GetSize(), &surrogates);
        CheckedSubject = subject;
        Masked.clear();
        if (CheckedValid && surrogates) {
            Masked.assign(subject.ToCStr(), subject.GetSize());
            MaskSurrogates(Masked);
        }
    }
    if (!CheckedValid) return nullptr;
    return Masked.empty() ? subject.ToCStr() : Masked.c_str();
}

int RegExp::MatchFrom(const ASString& subject, size_t start, int* vector)
{
    const size_t size = subject.GetSize() > 0x7FFFFFFF ? 0x7FFFFFFF : subject.GetSize();
    const char* text = start <= size && Code ? MatchableText(subject) : nullptr;
    if (!text) return PCRE_ERROR_NOMATCH;
    // A start inside a character moves on to the next character.
    while (start < size && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    int* raw = RawVector.data();
    const int rc = pcre_exec(Code, Extra, text, int(size), int(start), PCRE_NO_UTF8_CHECK, raw, int(RawVector.size()));
    if (rc < 0) return rc;
    vector[0] = raw[0];
    vector[1] = raw[1];
    if (rc == 0) return 0;
    // Groups left from an earlier iteration of a quantified group took no part in its last one.
    for (const Layout::Repeat& r : Groups.Repeats) {
        const bool iterated = r.Span < rc && raw[2 * r.Span] >= 0;
        for (int g = r.First; g <= r.Last && g < rc; ++g)
            if (raw[2 * g] >= 0 && (!iterated || raw[2 * g] < raw[2 * r.Span])) raw[2 * g] = raw[2 * g + 1] = -1;
    }
    // The script's groups; more than the match vector holds gives 0, as PCRE does.
    const int scripts = int(Groups.Groups.size()) - 1;
    if (scripts >= VectorSize / 3) return 0;
    int count = 1;
    for (int k = 1; k <= scripts; ++k) {
        const int g = Groups.Groups[size_t(k)];
        vector[2 * k] = g < rc ? raw[2 * g] : -1;
        vector[2 * k + 1] = g < rc ? raw[2 * g + 1] : -1;
        if (vector[2 * k] >= 0) count = k + 1;
    }
    return count;
}

int RegExp::GetGroupCount() const
{
    return Code ? int(Groups.Groups.size()) - 1 : 0;
}

int RegExp::Search(const ASString& subject, int* vector)
{
    MatchStart = 0;
    MatchLength = 0;
    const TextPositions at(subject);
    int32_t start = 0;
    if (Global) {
        // A global search starts at lastIndex and leaves it after the match, or at 0 when
        // nothing more matches.
        if (LastIndex < 0 || size_t(LastIndex) > at.Length()) {
            LastIndex = 0;
            return PCRE_ERROR_NOMATCH;
        }
        start = LastIndex;
    }
    const int rc = MatchFrom(subject, at.ByteOf(start), vector);
    if (rc < 0) {
        MatchStart = rc;
        if (Global) LastIndex = 0;
        return rc;
    }
    MatchStart = at.CharOf(size_t(vector[0]));
    MatchLength = at.CharOf(size_t(vector[1])) - MatchStart;
    if (Global) {
        LastIndex = MatchStart + MatchLength;
        // An empty match where the search began moves on, so a loop over exec ends.
        if (LastIndex == start && LastIndex < 0x7FFFFFFF) ++LastIndex;
    }
    return rc;
}

void RegExp::MakeResult(ScriptVM& vm, const ASString& subject, const int* vector, int rc, int32_t index,
                        ScriptValue& result)
{
    const char* text = subject.ToCStr();
    ScriptObject* array = vm.MakeArray();
    if (!array) {
        result.SetNull();
        return;
    }
    ScriptValue arrayValue(array);
    array->Release();
    ASStringManager& strings = vm.GetStringManager();
    for (int k = 0; k < rc; ++k) {
        if (vector[2 * k] < 0)
            ArrayPush(array, ScriptValue());
        else
            ArrayPush(array, ScriptValue(Piece(strings, text + vector[2 * k], size_t(vector[2 * k + 1] - vector[2 * k]))));
    }
    // PCRE counts groups up to the last that took part; the result has one element per group.
    if (rc > 0)
        for (int k = rc, groups = GetGroupCount(); k <= groups; ++k) ArrayPush(array, ScriptValue());
    ASString name(strings);
    name = "index";
    ScriptValue indexValue;
    indexValue.SetInt32(index);
    array->SetDynamicProperty(name, indexValue, 0);
    name = "input";
    array->SetDynamicProperty(name, ScriptValue(subject), 0);
    if (HasNamedGroups) {
        int count = 0, entrySize = 0;
        const unsigned char* table = nullptr;
        if (pcre_fullinfo(Code, Extra, PCRE_INFO_NAMECOUNT, &count) == 0 &&
            pcre_fullinfo(Code, Extra, PCRE_INFO_NAMEENTRYSIZE, &entrySize) == 0 &&
            pcre_fullinfo(Code, Extra, PCRE_INFO_NAMETABLE, &table) == 0 && table) {
            for (int e = 0; e < count; ++e) {
                const unsigned char* entry = table + size_t(e) * size_t(entrySize);
                const int pcre = (entry[0] << 8) | entry[1];
                const auto at = std::find(Groups.Groups.begin(), Groups.Groups.end(), pcre);
                const int group = at == Groups.Groups.end() ? VectorSize : int(at - Groups.Groups.begin());
                name = reinterpret_cast<const char*>(entry + 2);
                // Groups past the match vector, or that took no part, give the empty string.
                ASString value(strings);
                value = "";
                if (group < rc && group < VectorSize / 3 && vector[2 * group] >= 0)
                    value = Piece(strings, text + vector[2 * group], size_t(vector[2 * group + 1] - vector[2 * group]));
                array->SetDynamicProperty(name, ScriptValue(value), 0);
            }
        }
    }
    result = arrayValue;
}

void RegExp::Exec(ScriptVM& vm, const ASString& subject, ScriptValue& result)
{
    int vector[VectorSize];
    const int rc = Search(subject, vector);
    if (rc < 0) {
        result.SetNull();
        return;
    }
    MakeResult(vm, subject, vector, rc, MatchStart, result);
}

void RegExp::FlagText(char* out) const
{
    char* p = out;
    if (Global) *p++ = 'g';
    if (Options & PCRE_CASELESS) *p++ = 'i';
    if (Options & PCRE_MULTILINE) *p++ = 'm';
    if (Options & PCRE_DOTALL) *p++ = 's';
    if (Options & PCRE_EXTENDED) *p++ = 'x';
    *p = 0;
}

ASString RegExp::TextForm(ASStringManager& strings) const
{
    char flags[8];
    FlagText(flags);
    ASString text(strings);
    text = "/";
    text.Append(Source);
    text.Append("/", 1);
    text.Append(flags, std::strlen(flags));
    return text;
}

} // namespace instance

RegExpInstanceTraits::RegExpInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(instance::RegExp));
}

void RegExpInstanceTraits::MakeObject(ScriptValue& out)
{
    void* block = AllocObject(&pVM->GetCollector(), GetInstanceSize());
    if (!block) return out.SetNull();
    out.PickObject(new (block) instance::RegExp(&pVM->GetCollector(), this));
}

const ClassTypeDesc RegExpClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "RegExp", "",
                                          &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration RegExpClass::Registration{&TypeDesc, RegExpFactory, 0, 0,
                                                  uint8_t(std::size(RegExpInstanceMethods)), 0, nullptr, nullptr,
                                                  RegExpInstanceMethods, nullptr};

void RegExpClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    if (argc >= 1 && AsRegExp(argv[0]) && (argc < 2 || argv[1].IsUndefined())) {
        result = argv[0];
        return;
    }
    ScriptValue made;
    Construct(made, argc, argv, false);
    if (!GetCollector()->GetVM()->IsExceptionPending()) result = made;
}

ScriptObject* RegExpClass::MakePrototype()
{
    ScriptValue made;
    if (ScriptNamedTraits* traits = GetInstanceTraits()) traits->MakeObject(made);
    if (made.IsNull() || made.IsUndefined()) return nullptr;
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    object->AddRef();
    return object;
}

void RegExpClass::AddPrototypeMembers(ScriptObject& prototype)
{
    CopyMethodsToPrototype(prototype);
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, RegExpPrototypeRows,
                         unsigned(std::size(RegExpPrototypeRows)));
}

bool IsRegExpValue(ScriptVM&, const ScriptValue& value) { return AsRegExp(value) != nullptr; }

bool ArrayPush(ScriptObject* array, const ScriptValue& value)
{
    if (static_cast<instance::Array*>(array)->Append(value)) return true;
    ScriptVM& vm = *array->GetCollector()->GetVM();
    if (!vm.IsExceptionPending())
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    return false;
}

namespace {

// The work of one search of a loop over matches for a ScriptWorkMeter: the bytes it walked.
uint32_t SearchSteps(size_t from, size_t end) { return end > from ? uint32_t(std::min<size_t>(end - from, 0x7FFFFFFF)) + 1 : 1; }

} // namespace

void RegExpMatch(ScriptVM& vm, const ASString& self, unsigned argc, const ScriptValue* argv, ScriptValue& result)
{
    ScriptPtr<ScriptObject> made;
    instance::RegExp* r = argc >= 1 ? PatternOf(vm, argv[0], made) : nullptr;
    if (!r) return;
    if (!r->Global) {
        int vector[VectorSize];
        const int rc = r->MatchFrom(self, 0, vector);
        if (rc < 0) return result.SetNull();
        r->MakeResult(vm, self, vector, rc, TextPositions(self).CharOf(size_t(vector[0])), result);
        return;
    }
    // Every match from the start, as the matched texts; lastIndex ends at 0.
    ScriptObject* array = vm.MakeArray();
    if (!array) return;
    ScriptValue arrayValue(array);
    array->Release();
    const TextPositions at(self);
    int vector[VectorSize];
    ScriptWorkMeter meter(vm);
    for (size_t from = 0; from <= self.GetSize();) {
        if (r->MatchFrom(self, from, vector) < 0) break;
        const size_t start = size_t(vector[0]), end = size_t(vector[1]);
        if (meter.Step(SearchSteps(from, end))) return;
        if (!ArrayPush(array, ScriptValue(Piece(vm.GetStringManager(), self.ToCStr() + start, end - start)))) return;
        from = end > start ? end : at.After(start);
    }
    r->LastIndex = 0;
    result = arrayValue;
}

void RegExpSearch(ScriptVM& vm, const ASString& self, unsigned argc, const ScriptValue* argv, ScriptValue& result)
{
    result.SetInt32(-1);
    ScriptPtr<ScriptObject> made;
    instance::RegExp* r = argc >= 1 ? PatternOf(vm, argv[0], made) : nullptr;
    if (!r) return;
    // From the start whatever lastIndex holds, which stays as it was.
    int vector[VectorSize];
    if (r->MatchFrom(self, 0, vector) >= 0) result.SetInt32(TextPositions(self).CharOf(size_t(vector[0])));
}

namespace {

bool IsFunctionValue(const ScriptValue& value)
{
    switch (value.GetKind()) {
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction:
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_VTableClosure: return true;
    default: return false;
    }
}

// What replace puts in place of one match: a function's answer, or the replacement text with its
// $ forms filled in ($$, $&, $` and $', and $n or $nn for a group of the pattern).
struct Replacer {
    ScriptVM& Vm;
    const ASString& Subject;
    const TextPositions& At;
    const ScriptValue* Function = nullptr;
    const ASString* Text = nullptr;
    int Groups = 0; // capturing groups of the pattern

    // vector holds rc pairs (groups past rc took no part); false when the function raised.
    bool Append(std::string& out, const int* vector, int rc) const
    {
        const char* text = Subject.ToCStr();
        const auto group = [&](int k, std::string& to) {
            if (k < rc && vector[2 * k] >= 0) to.append(text + vector[2 * k], size_t(vector[2 * k + 1] - vector[2 * k]));
        };
        if (Function) {
            std::vector<ScriptValue> args;
            args.reserve(size_t(Groups) + 3);
            for (int k = 0; k <= Groups; ++k) {
                if (k < rc && vector[2 * k] >= 0)
                    args.emplace_back(Piece(Vm.GetStringManager(), text + vector[2 * k],
                                            size_t(vector[2 * k + 1] - vector[2 * k])));
                else
                    args.emplace_back();
            }
            ScriptValue index;
            index.SetInt32(At.CharOf(size_t(vector[0])));
            args.push_back(index);
            args.emplace_back(Subject);
            ScriptValue answer;
            Vm.Execute(*Function, ScriptValue(), answer, unsigned(args.size()), args.data());
            if (Vm.IsExceptionPending()) return false;
            ASString answerText(Vm.GetStringManager());
            if (!answer.ToString(answerText)) return false;
            out.append(answerText.ToCStr(), answerText.GetSize());
            return true;
        }
        const char* p = Text->ToCStr();
        const size_t n = Text->GetSize();
        for (size_t i = 0; i < n; ++i) {
            if (p[i] != '$' || i + 1 >= n) {
                out.push_back(p[i]);
                continue;
            }
            const char c = p[i + 1];
            if (c == '$') {
                out.push_back('$');
            } else if (c == '&') {
                group(0, out);
            } else if (c == '`') {
                out.append(text, size_t(vector[0]));
            } else if (c == '\'') {
                out.append(text + vector[1], Subject.GetSize() - size_t(vector[1]));
            } else if (c >= '0' && c <= '9') {
                // Two digits when they name a group, else one; otherwise the $ is plain text.
                const int one = c - '0';
                const bool twoDigits = i + 2 < n && p[i + 2] >= '0' && p[i + 2] <= '9';
                const int two = twoDigits ? one * 10 + (p[i + 2] - '0') : 0;
                if (twoDigits && two >= 1 && two <= Groups) {
                    group(two, out);
                    ++i;
                } else if (one >= 1 && one <= Groups) {
                    group(one, out);
                } else {
                    out.push_back('$');
                    continue;
                }
            } else {
                out.push_back('$');
                continue;
            }
            ++i;
        }
        return true;
    }
};

} // namespace

void RegExpReplace(ScriptVM& vm, const ASString& self, unsigned argc, const ScriptValue* argv, ScriptValue& result)
{
    if (argc < 2) return;
    instance::RegExp* r = AsRegExp(argv[0]);
    const ScriptValue pattern = argv[0]; // held while a replacing function runs
    ASString needle(vm.GetStringManager()), replacement(vm.GetStringManager());
    // Any other pattern, null and undefined too, is searched for as its plain text, once; a
    // replacement that is no function is likewise its text ("a-b".replace("-", null) is "anullb").
    if (!r && !argv[0].ToString(needle)) return;
    const TextPositions at(self);
    Replacer with{vm, self, at};
    if (IsFunctionValue(argv[1])) {
        with.Function = &argv[1];
    } else {
        if (!argv[1].ToString(replacement)) return;
        with.Text = &replacement;
    }
    if (r) with.Groups = r->GetGroupCount();
    // Built in one growing buffer and interned once: appending to an interned text would copy it
    // per match.
    std::string out;
    out.reserve(self.GetSize());
    const char* text = self.ToCStr();
    size_t copied = 0;
    bool any = false;
    int vector[VectorSize];
    if (!r) {
        ScriptWorkMeter meter(vm);
        const size_t found = needle.IsEmpty() ? 0
                                              : FindTextBytes(meter, std::string_view(text, self.GetSize()),
                                                              std::string_view(needle.ToCStr(), needle.GetSize()), 0);
        if (meter.HasStopped()) return;
        if (found != std::string_view::npos) {
            any = true;
            vector[0] = int(found);
            vector[1] = int(found + needle.GetSize());
            out.append(text, found);
            if (!with.Append(out, vector, 1)) return;
            copied = size_t(vector[1]);
        }
    } else {
        // A global pattern replaces every match from the start; lastIndex is left as it was.
        ScriptWorkMeter meter(vm);
        for (size_t from = 0; from <= self.GetSize();) {
            const int rc = r->MatchFrom(self, from, vector);
            if (rc < 0) break;
            any = true;
            const size_t start = size_t(vector[0]), end = size_t(vector[1]);
            if (meter.Step(SearchSteps(from, end))) return;
            out.append(text + copied, start - copied);
            if (!with.Append(out, vector, rc)) return;
            copied = end;
            if (!r->Global) break;
            from = end > start ? end : at.After(start);
        }
    }
    if (!any) {
        result.AssignString(self);
        return;
    }
    if (copied < self.GetSize()) out.append(text + copied, self.GetSize() - copied);
    ASString rebuilt(vm.GetStringManager());
    rebuilt = "";
    if (!rebuilt.Append(out.data(), out.size()))
        return vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    result.AssignString(rebuilt);
}

void RegExpSplit(ScriptVM& vm, const ASString& self, const ScriptValue& separator, unsigned argc,
                 const ScriptValue* argv, ScriptValue& result)
{
    instance::RegExp* r = AsRegExp(separator);
    uint32_t limit = 0xFFFFFFFFu;
    if (argc >= 2 && !argv[1].IsUndefined() && !argv[1].IsNull()) {
        double x = 0;
        if (!argv[1].ToNumber(x)) return;
        limit = (x != x || x >= 9223372036854775808.0 || x < -9223372036854775808.0) ? 0 : uint32_t(uint64_t(int64_t(x)));
    }
    ScriptObject* array = vm.MakeArray();
    if (!array) return;
    ScriptValue arrayValue(array);
    array->Release();
    result = arrayValue;
    ASStringManager& strings = vm.GetStringManager();
    const char* text = self.ToCStr();
    const size_t size = self.GetSize();
    if (r->Source.IsEmpty()) {
        // An empty pattern splits into characters, as the empty string separator does.
        const char* p = text;
        const char* end = p + size;
        if (p == end) ArrayPush(array, ScriptValue(self));
        ScriptWorkMeter meter(vm);
        while (p < end) {
            if (meter.Step()) return;
            const char* at = p;
            UTF8Util::DecodeNextChar(&p, end);
            if (p == at) ++p;
            if (!ArrayPush(array, ScriptValue(Piece(strings, at, size_t(p - at))))) return;
        }
        return;
    }
    if (limit == 0) return;
    const auto count = [&] { return static_cast<instance::Array*>(array)->GetLength(); };
    int vector[VectorSize];
    if (size == 0) {
        // An empty text splits into nothing when the pattern matches it, else into itself.
        if (r->MatchFrom(self, 0, vector) < 0) ArrayPush(array, ScriptValue(self));
        return;
    }
    // Pieces between matches, each followed by the match's groups. A match that ends where the
    // current piece starts (an empty match there) is passed over, and no match starts at the end.
    const TextPositions at(self);
    const int groups = r->GetGroupCount();
    size_t p = 0, q = 0;
    ScriptWorkMeter meter(vm);
    while (q < size) {
        const int rc = r->MatchFrom(self, q, vector);
        if (rc < 0 || size_t(vector[0]) >= size) break;
        const size_t start = size_t(vector[0]), end = size_t(vector[1]);
        if (meter.Step(SearchSteps(q, end))) return;
        if (end == p) {
            q = at.After(start);
            continue;
        }
        if (!ArrayPush(array, ScriptValue(Piece(strings, text + p, start - p))) || count() >= limit) return;
        for (int k = 1; k <= groups; ++k) {
            const bool pushed = k < rc && vector[2 * k] >= 0
                                    ? ArrayPush(array, ScriptValue(Piece(strings, text + vector[2 * k],
                                                                         size_t(vector[2 * k + 1] - vector[2 * k]))))
                                    : ArrayPush(array, ScriptValue());
            if (!pushed || count() >= limit) return;
        }
        p = end;
        q = p;
    }
    ArrayPush(array, ScriptValue(Piece(strings, text + p, size - p)));
}

} // namespace Vantorium::Wqo
