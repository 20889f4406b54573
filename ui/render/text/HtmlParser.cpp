#include "ui/render/text/HtmlParser.h"

#include "ui/kernel/CharClassTable.h"
#include "ui/kernel/UnicodeCase.h"
#include "ui/render/text/HTMLImageTagInfo.h"
#include "ui/render/text/StyledText.h"
#include "ui/render/text/WideText.h"

#include <new>

namespace Vantorium::Render::Text {

namespace {

enum HtmlTagKind : uint8_t {
    TagA = 0,
    TagB = 1,
    TagBr = 2,
    TagFont = 3,
    TagI = 4,
    TagImg = 5,
    TagLi = 6,
    TagP = 7,
    TagSpan = 8,
    TagTab = 9,
    TagTextFormat = 10,
    TagU = 11,
};

struct TagRow {
    const char* Name;
    HtmlTagKind Kind;
    bool Empty;
};

constexpr TagRow Tags[] = {
    {"A", TagA, false},       {"B", TagB, false},     {"BR", TagBr, true},     {"FONT", TagFont, false},
    {"I", TagI, false},       {"IMG", TagImg, true},  {"LI", TagLi, false},    {"P", TagP, false},
    {"SBR", TagBr, true},     {"SPAN", TagSpan, false}, {"TAB", TagTab, true}, {"TEXTFORMAT", TagTextFormat, false},
    {"U", TagU, false},
};

enum HtmlAttrKind : uint8_t {
    AttrAlign = 12,
    AttrAlpha = 13,
    AttrBaseline = 14,
    AttrBlockIndent = 15,
    AttrClass = 16,
    AttrColor = 17,
    AttrFace = 18,
    AttrHeight = 19,
    AttrHref = 20,
    AttrHSpace = 21,
    AttrId = 22,
    AttrIndent = 23,
    AttrKerning = 24,
    AttrLeading = 25,
    AttrLeftMargin = 26,
    AttrLetterSpacing = 27,
    AttrSrc = 29,
    AttrSize = 30,
    AttrTarget = 31,
    AttrTabStops = 32,
    AttrVSpace = 33,
    AttrWidth = 34,
    AttrLeft = 35,
    AttrRight = 36,
    AttrCenter = 37,
    AttrJustify = 38,
    AttrRightMargin = 28,
    AttrNone = 0,
};

struct AttrRow {
    const char* Name;
    HtmlAttrKind Kind;
};

constexpr AttrRow Attrs[] = {
    {"ALIGN", AttrAlign},       {"ALPHA", AttrAlpha},       {"BASELINE", AttrBaseline},
    {"BLOCKINDENT", AttrBlockIndent}, {"CENTER", AttrCenter}, {"CLASS", AttrClass},
    {"COLOR", AttrColor},       {"FACE", AttrFace},         {"HEIGHT", AttrHeight},
    {"HREF", AttrHref},         {"HSPACE", AttrHSpace},     {"ID", AttrId},
    {"INDENT", AttrIndent},     {"JUSTIFY", AttrJustify},   {"KERNING", AttrKerning},
    {"LEADING", AttrLeading},   {"LEFT", AttrLeft},         {"LEFTMARGIN", AttrLeftMargin},
    {"LETTERSPACING", AttrLetterSpacing}, {"RIGHT", AttrRight}, {"RIGHTMARGIN", AttrRightMargin},
    {"SIZE", AttrSize},         {"SRC", AttrSrc},           {"TABSTOPS", AttrTabStops},
    {"TARGET", AttrTarget},     {"VSPACE", AttrVSpace},     {"WIDTH", AttrWidth},
};

// Case-insensitive order of a written name against an upper-case table name.
int CompareName(const char16_t* s, size_t n, const char* name)
{
    size_t i = 0;
    for (; i < n && name[i]; ++i) {
        const int a = ToLowerChar(s[i]);
        const int b = ToLowerChar(uint16_t(uint8_t(name[i])));
        if (a != b) return a - b;
    }
    if (i < n) return 1;
    return name[i] ? -1 : 0;
}

template <typename Row, size_t N> const Row* Lookup(const Row (&rows)[N], const char16_t* s, size_t n)
{
    size_t lo = 0, hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = CompareName(s, n, rows[mid].Name);
        if (c == 0) return &rows[mid];
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    return nullptr;
}

bool SameName(const char16_t* a, size_t an, const char16_t* b, size_t bn)
{
    if (an != bn) return false;
    for (size_t i = 0; i < an; ++i)
        if (ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
    return true;
}

bool IsWhite(uint32_t c) { return c < 0x10000 && CharClassTable::WhiteSpace.Contains(uint16_t(c)); }

int32_t SaturatingTimes20(int32_t v)
{
    const int64_t r = int64_t(v) * 20;
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : int32_t(r);
}

template <typename T> T Clamp(int64_t v, int64_t lo, int64_t hi) { return T(v < lo ? lo : v > hi ? hi : v); }

struct Element {
    const char16_t* Name;
    size_t NameLength;
    const TagRow* Row;
    uint64_t TextPos;
    TextFormat Text;
    ParagraphFormat Para;
};

class Parser {
public:
    Parser(StyledText* text, const char16_t* html, size_t length, HTMLImageTagInfoArray* images, bool multiline,
           bool condenseWhite, bool applyDisplay)
        : pText(text), T(html), N(length), pImages(images), MultilineOn(multiline), Condense(condenseWhite),
          ApplyDisplay(applyDisplay), Scratch(nullptr, 74), Value(nullptr, 74)
    {
    }
    ~Parser()
    {
        while (Depth) Pop();
    }

    void Run(const TextFormat& textFormat, const ParagraphFormat& paragraphFormat);

private:
    enum Token { TokStop, TokStart, TokText, TokEnd, TokEmptyClose, TokFinished };
    enum State { Stopped, Ready, InAttrs, AfterSlash, AtTagEnd };

    // --- scanner ---
    bool AtEnd() const { return P >= N; }
    char16_t Cur() const { return P < N ? T[P] : 0; }
    char16_t Peek(size_t d) const { return P + d < N ? T[P + d] : 0; }
    void SkipWhite()
    {
        while (P < N && IsWhite(T[P])) ++P;
    }
    void ReadName()
    {
        NameStart = P;
        while (P < N) {
            const char16_t c = T[P];
            if (IsWhite(c) || c == '<' || c == '=' || c == '>' || c == '/') break;
            ++P;
        }
        NameLength = P - NameStart;
    }
    uint32_t DecodeEntity();
    void AppendUnit(ArrayData<char16_t>& out, uint32_t c);
    bool ReadQuotedValue(bool decode);
    void SkipAttributes();
    bool NextAttribute(HtmlAttrKind* kind);
    Token NextToken();

    // --- building ---
    TextFormat& TopText() { return Depth ? Stack()[Depth - 1].Text : Current; }
    ParagraphFormat& TopPara() { return Depth ? Stack()[Depth - 1].Para : CurrentPara; }
    Element* Stack() { return reinterpret_cast<Element*>(StackRoom); }
    // The format to append with: one that ends an image run when the text ends with one, since
    // appended text takes the unset properties of the run it extends.
    const TextFormat* Plain(const TextFormat* f);
    void Push(const TagRow* row);
    void Pop();
    void Break();
    void StartTag();
    void EndTag(bool bySlash);
    void Image();
    void TabStops(ParagraphFormat& w);
    const char16_t* ValueText() const { return Value.GetData(); }
    size_t ValueLength() const { return Value.GetSize(); }

    StyledText* pText;
    const char16_t* T;
    size_t N;
    size_t P = 0;
    State S = Ready;
    HTMLImageTagInfoArray* pImages;
    bool MultilineOn, Condense, ApplyDisplay;
    size_t NameStart = 0, NameLength = 0;
    const TagRow* LastRow = nullptr;
    ArrayData<char16_t> Scratch;
    ArrayData<char16_t> Value;

    TextFormat Current;
    ParagraphFormat CurrentPara;
    TextFormat Last;
    TextFormat AfterImage;
    uint32_t OpenP = 0;
    size_t Depth = 0;
    // Start tags not pushed because the stack was full; their end tags are absorbed.
    size_t Overflow = 0;
    char16_t LineBreak[2] = {10, 0};
    alignas(Element) unsigned char StackRoom[sizeof(Element) * HtmlParser::MaxDepth];
};

uint32_t Parser::DecodeEntity()
{
    // At '&'. The character stays '&' unless a reference matches.
    const size_t at = P;
    const size_t left = N - at;
    const auto matches = [&](const char* name) {
        size_t i = 0;
        for (; name[i]; ++i)
            if (at + 1 + i >= N || ToLowerChar(T[at + 1 + i]) != uint16_t(uint8_t(name[i]))) return false;
        return true;
    };
    const struct {
        const char* Name;
        size_t Need;
        uint32_t Value;
    } named[] = {{"quot;", 6, 0x22}, {"apos;", 6, 0x27}, {"nbsp;", 6, 0xA0}, {"amp;", 5, 0x26}, {"lt;", 4, 0x3C},
                 {"gt;", 4, 0x3E}};
    for (const auto& e : named) {
        if (left >= e.Need && matches(e.Name)) {
            size_t len = 0;
            while (e.Name[len]) ++len;
            P = at + 1 + len;
            return e.Value;
        }
    }
    if (left >= 2 && T[at + 1] == '#') {
        size_t i = at + 2;
        bool hex = false;
        if (i < N && (T[i] == 'x' || T[i] == 'X')) {
            hex = true;
            ++i;
        } else if (!(i < N && T[i] >= '0' && T[i] <= '9')) {
            ++P;
            return '&';
        }
        uint64_t v = 0;
        for (; i < N && T[i] != ';'; ++i) {
            const char16_t c = T[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else {
                ++P;
                return '&';
            }
            v = v * (hex ? 16 : 10) + uint64_t(d);
            if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
        }
        // A value beyond Unicode, or a NUL that would cut the text, stays literal.
        if (v == 0 || v > 0x10FFFF) {
            ++P;
            return '&';
        }
        P = i < N ? i + 1 : i;
        return uint32_t(v);
    }
    ++P;
    return '&';
}

void Parser::AppendUnit(ArrayData<char16_t>& out, uint32_t c)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out.PushBack(char16_t(0xD800 + (c >> 10)));
        out.PushBack(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
        out.PushBack(char16_t(c));
    }
}

bool Parser::ReadQuotedValue(bool decode)
{
    const char16_t quote = Cur();
    if (quote != '"' && quote != '\'') {
        S = Stopped;
        return false;
    }
    ++P;
    Value.Clear();
    for (;;) {
        if (AtEnd()) {
            S = Stopped;
            return false;
        }
        const char16_t c = T[P];
        if (c == quote) break;
        if (decode && c == '&') AppendUnit(Value, DecodeEntity());
        else {
            if (decode) Value.PushBack(c);
            ++P;
        }
    }
    ++P;
    SkipWhite();
    S = (Cur() == '>' || Cur() == '/') && !AtEnd() ? AtTagEnd : InAttrs;
    return true;
}

void Parser::SkipAttributes()
{
    while (S == InAttrs) {
        SkipWhite();
        while (P < N && HtmlParser::IsWordChar(T[P])) ++P;
        const char16_t c = Cur();
        if (AtEnd()) {
            S = Stopped;
        } else if (c == '/' || c == '>') {
            S = AtTagEnd;
        } else if (c == '=') {
            ++P;
            SkipWhite();
            ReadQuotedValue(false);
        } else {
            S = Stopped;
        }
    }
}

bool Parser::NextAttribute(HtmlAttrKind* kind)
{
    for (;;) {
        if (S != InAttrs) return false;
        SkipWhite();
        if (AtEnd()) {
            S = Stopped;
            return false;
        }
        if (Cur() == '>' || Cur() == '/') {
            S = AtTagEnd;
            return false;
        }
        ReadName();
        const size_t ns = NameStart, nl = NameLength;
        SkipWhite();
        if (Cur() != '=' || AtEnd()) {
            // An attribute without a value is skipped; one that is not even a name stops the scan.
            if (nl == 0) {
                S = Stopped;
                return false;
            }
            continue;
        }
        ++P;
        SkipWhite();
        if (!ReadQuotedValue(true)) return false;
        const AttrRow* row = Lookup(Attrs, T + ns, nl);
        *kind = row ? row->Kind : AttrNone;
        return true;
    }
}

Parser::Token Parser::NextToken()
{
    if (S == Stopped) return TokStop;
    if (S == InAttrs) SkipAttributes();
    if (S == Stopped) return TokStop;
    if (S == AtTagEnd && Cur() == '>') {
        ++P;
        S = Ready;
    }
    for (;;) {
        if (AtEnd()) return TokFinished;
        const char16_t c = T[P];
        if (c == 0) {
            S = Stopped;
            return TokStop;
        }
        if (S == AfterSlash || S == AtTagEnd) {
            // Only "/>" can follow here.
            if (c == '/' && Peek(1) == '>') {
                P += 2;
                S = Ready;
                return TokEmptyClose;
            }
            S = Stopped;
            return TokStop;
        }
        if (c == '<' && Peek(1) == '!') {
            P += 2;
            int dashes = 0;
            for (;;) {
                if (AtEnd()) return TokFinished;
                const char16_t d = T[P++];
                if (d == '-') dashes = dashes < 2 ? dashes + 1 : 2;
                else if (d == '>' && dashes == 2) break;
                else dashes = 0;
            }
            continue;
        }
        if (c == '<' && Peek(1) == '/') {
            P += 2;
            ReadName();
            if (Cur() != '>' || AtEnd()) {
                S = Stopped;
                return TokStop;
            }
            ++P;
            return TokEnd;
        }
        if (c == '<') {
            ++P;
            ReadName();
            if (AtEnd()) {
                S = Stopped;
                return TokStart;
            }
            if (Cur() == '>') {
                ++P;
                S = Ready;
            } else if (Cur() == '/') {
                S = AfterSlash;
            } else {
                SkipWhite();
                S = InAttrs;
            }
            return TokStart;
        }
        // Text up to the first '<' that is not the result of an entity.
        Scratch.Clear();
        bool inWhite = false;
        while (P < N && T[P] != '<' && T[P] != 0) {
            const uint32_t u = T[P] == '&' ? DecodeEntity() : T[P++];
            if (Condense && IsWhite(u)) {
                if (!inWhite) Scratch.PushBack(' ');
                inWhite = true;
                continue;
            }
            inWhite = false;
            AppendUnit(Scratch, u);
        }
        return TokText;
    }
}

void Parser::Push(const TagRow* row)
{
    Element* e = Stack() + Depth;
    new (e) Element{T + NameStart, NameLength, row, pText->GetLength(), TextFormat(TopText(), nullptr),
                    ParagraphFormat(TopPara())};
    ++Depth;
}

void Parser::Pop()
{
    if (!Depth) return;
    Element& e = Stack()[--Depth];
    if (e.Row && e.Row->Kind == TagP && OpenP) --OpenP;
    e.~Element();
}

const TextFormat* Parser::Plain(const TextFormat* f)
{
    const Paragraph* last = pText->GetLastParagraph();
    if (!last || last->Length == 0 || !f || f->IsSet(ImageDescSet)) return f;
    const TextFormat* end = last->GetTextFormatAt(last->Length - 1);
    if (!end || !end->pImageDesc) return f;
    AfterImage = *f;
    AfterImage.SetImageDesc(nullptr);
    return &AfterImage;
}

void Parser::Break()
{
    if (MultilineOn) pText->AppendText(LineBreak, 1, StyledText::ModeEveryBreak, Plain(&Last), &CurrentPara);
}

void Parser::TabStops(ParagraphFormat& w)
{
    const char16_t* s = ValueText();
    const size_t n = ValueLength();
    size_t i = 0;
    while (i < n && IsWhite(s[i])) ++i;
    if (i < n && s[i] == '[') ++i;
    ArrayData<uint32_t> stops(nullptr, 74);
    for (;;) {
        uint64_t v = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + uint64_t(s[i++] - '0');
            if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
        }
        while (i < n && IsWhite(s[i])) ++i;
        if (!stops.PushBack(uint32_t(v))) break;
        if (i < n && s[i] == ',') {
            ++i;
            while (i < n && IsWhite(s[i])) ++i;
            continue;
        }
        // "]", the end, or anything else ends the list.
        break;
    }
    w.SetTabStopCount(uint32_t(stops.GetSize()));
    for (size_t k = 0; k < stops.GetSize(); ++k) w.SetTabStop(uint32_t(k), stops[k]);
    w.Flags |= TabStopsSet;
}

void Parser::Image()
{
    if (!pImages) {
        SkipAttributes();
        return;
    }
    HTMLImageTagInfo* info = pImages->Add();
    if (!info) {
        SkipAttributes();
        return;
    }
    Paragraph* last = pText->GetLastParagraph();
    if (!last) last = pText->AppendNewParagraph(&CurrentPara);
    if (last) info->ParagraphId = uint32_t(last->Id);
    HtmlAttrKind kind;
    while (NextAttribute(&kind)) {
        int32_t v = 0;
        switch (kind) {
        case AttrWidth:
            if (HtmlParser::ParseHtmlInt(ValueText(), ValueLength(), &v) && v >= 0) info->Width = uint32_t(SaturatingTimes20(v));
            break;
        case AttrHeight:
            if (HtmlParser::ParseHtmlInt(ValueText(), ValueLength(), &v) && v >= 0) info->Height = uint32_t(SaturatingTimes20(v));
            break;
        case AttrHSpace:
            if (HtmlParser::ParseHtmlInt(ValueText(), ValueLength(), &v)) info->HSpace = SaturatingTimes20(v);
            break;
        case AttrVSpace:
            if (HtmlParser::ParseHtmlInt(ValueText(), ValueLength(), &v)) info->VSpace = SaturatingTimes20(v);
            break;
        case AttrSrc:
            info->Url = String();
            info->Url.AppendString(ValueText(), intptr_t(ValueLength()));
            break;
        case AttrId:
            info->Id = String();
            info->Id.AppendString(ValueText(), intptr_t(ValueLength()));
            break;
        case AttrAlign: {
            const AttrRow* word = Lookup(Attrs, ValueText(), ValueLength());
            if (word && word->Kind == AttrBaseline) info->ImageAlign = 0;
            else if (word && word->Kind == AttrRight) info->ImageAlign = 1;
            else if (word && word->Kind == AttrLeft) info->ImageAlign = 2;
            break;
        }
        default:
            break;
        }
    }
    auto desc = Ptr<HTMLImageTagDesc>::Adopt(new HTMLImageTagDesc());
    if (!desc) return;
    desc->ScreenWidth = float(info->Width);
    desc->ScreenHeight = float(info->Height);
    desc->VSpace = info->VSpace;
    desc->HSpace = info->HSpace;
    desc->Url = info->Url;
    desc->Id = info->Id;
    desc->ImageAlign = info->ImageAlign;
    info->Desc = desc;

    TextFormat& cur = TopText();
    TextFormat image(Current, nullptr);
    image.SetImageDesc(desc.Get());
    if (cur.HasUrl()) image.SetUrl(cur.Url);
    const char16_t space = ' ';
    pText->AppendText(&space, 1, StyledText::ModeEveryBreak, &image, &TopPara());
    // The image goes no further than its own character.
    if (cur.pImageDesc) cur.pImageDesc->Release();
    cur.pImageDesc = nullptr;
    if (Last.pImageDesc) Last.pImageDesc->Release();
    Last.pImageDesc = nullptr;
    pText->SetDefaultTextFormat(cur);
}

void Parser::StartTag()
{
    const TagRow* row = Lookup(Tags, T + NameStart, NameLength);
    LastRow = row;
    if (row && row->Empty) {
        if (row->Kind == TagImg) {
            Image();
            return;
        }
        SkipAttributes();
        if (row->Kind == TagBr) {
            Break();
        } else if (row->Kind == TagTab) {
            const char16_t tab = 9;
            pText->AppendText(&tab, 1, StyledText::ModeEveryBreak, Plain(pText->GetDefaultTextFormat()),
                              pText->GetDefaultParagraphFormat());
        }
        return;
    }
    if (Depth >= HtmlParser::MaxDepth) {
        ++Overflow;
        SkipAttributes();
        return;
    }
    Push(row);
    Element& e = Stack()[Depth - 1];
    TextFormat& t = e.Text;
    ParagraphFormat& w = e.Para;
    HtmlAttrKind kind;
    const HtmlTagKind k = row ? row->Kind : TagSpan;
    switch (row ? k : TagSpan) {
    case TagA:
        while (NextAttribute(&kind))
            if (kind == AttrHref) {
                t.SetUrl(ValueText(), intptr_t(ValueLength()));
                pText->Flags |= StyledText::HasLinks;
            }
        break;
    case TagB: t.SetBold(true); break;
    case TagI: t.SetItalic(true); break;
    case TagU: t.SetUnderline(true); break;
    case TagFont:
        while (NextAttribute(&kind)) {
            const char16_t* v = ValueText();
            const size_t n = ValueLength();
            int32_t iv = 0;
            uint32_t hv = 0;
            double dv = 0;
            switch (kind) {
            case AttrColor:
                if (n > 1 && v[0] == '#' && HtmlParser::ParseHtmlHex(v + 1, n - 1, &hv)) t.SetColor(hv & 0xFFFFFF);
                break;
            case AttrAlpha:
                if (n > 1 && v[0] == '#' && HtmlParser::ParseHtmlHex(v + 1, n - 1, &hv)) t.SetAlpha(uint8_t(hv & 0xFF));
                break;
            case AttrFace: t.SetFontName(v, intptr_t(n)); break;
            case AttrSize:
                if (HtmlParser::ParseHtmlInt(v, n, &iv) && iv >= 0) t.SetFontSize(float(iv));
                break;
            case AttrLetterSpacing:
                if (HtmlParser::ParseHtmlNumber(v, n, &dv))
                    t.SetLetterSpacing(Clamp<int16_t>(int64_t(dv > 1e9 ? 1e9 : dv < -1e9 ? -1e9 : dv * 20), -32768, 32767));
                break;
            case AttrKerning:
                if (HtmlParser::ParseHtmlInt(v, n, &iv) && iv >= 0) {
                    if (iv) t.SetKerning(true);
                    else {
                        t.StyleFlags &= uint8_t(~Kerning);
                        t.PresentMask &= uint16_t(~KerningSet);
                    }
                }
                break;
            default: break;
            }
        }
        break;
    case TagLi: {
        w.SetBullet(true);
        Paragraph* last = pText->GetLastParagraph();
        if (last) {
            if (last->GetLength() > 0) Break();
            if (Paragraph* now = pText->GetLastParagraph()) now->SetParagraphFormat(pText->GetAllocator(), w);
        } else {
            pText->AppendNewParagraph(&w);
        }
        SkipAttributes();
        break;
    }
    case TagP: {
        Paragraph* para = pText->GetLastParagraph();
        if (!para) para = pText->AppendNewParagraph(&CurrentPara);
        if (OpenP > 0) {
            Break();
            para = pText->GetLastParagraph();
        }
        while (NextAttribute(&kind)) {
            if (kind != AttrAlign) continue;
            const AttrRow* word = Lookup(Attrs, ValueText(), ValueLength());
            if (!word) continue;
            if (word->Kind == AttrLeft) w.SetAlignment(AlignLeft);
            else if (word->Kind == AttrRight) w.SetAlignment(AlignRight);
            else if (word->Kind == AttrJustify) w.SetAlignment(AlignJustify);
            else if (word->Kind == AttrCenter) w.SetAlignment(AlignCenter);
        }
        if (para && para->GetLength() == 0) para->SetParagraphFormat(pText->GetAllocator(), w);
        ++OpenP;
        break;
    }
    case TagTextFormat:
        while (NextAttribute(&kind)) {
            int32_t iv = 0;
            const bool isInt = kind != AttrTabStops && HtmlParser::ParseHtmlInt(ValueText(), ValueLength(), &iv);
            switch (kind) {
            case AttrBlockIndent:
                if (isInt && iv >= 0) w.SetBlockIndent(Clamp<uint16_t>(iv, 0, 0xFFFF));
                break;
            case AttrIndent:
                if (isInt) w.SetIndent(Clamp<int16_t>(iv, -32768, 32767));
                break;
            case AttrLeading:
                if (isInt) w.SetLeading(Clamp<int16_t>(iv, -32768, 32767));
                break;
            case AttrLeftMargin:
                if (isInt && iv >= 0) w.SetLeftMargin(Clamp<uint16_t>(iv, 0, 0xFFFF));
                break;
            case AttrRightMargin:
                if (isInt && iv >= 0) w.SetRightMargin(Clamp<uint16_t>(iv, 0, 0xFFFF));
                break;
            case AttrTabStops: TabStops(w); break;
            default: break;
            }
        }
        break;
    default:
        SkipAttributes();
        break;
    }
    Last = t;
}

void Parser::EndTag(bool bySlash)
{
    if (Overflow) {
        --Overflow;
        return;
    }
    if (!Depth) return;
    const char16_t* name = bySlash ? Stack()[Depth - 1].Name : T + NameStart;
    const size_t length = bySlash ? Stack()[Depth - 1].NameLength : NameLength;
    Element* top = &Stack()[Depth - 1];
    if (!SameName(name, length, top->Name, top->NameLength)) {
        const TagRow* row = Lookup(Tags, name, length);
        if (!row || (row->Kind != TagP && row->Kind != TagLi) || OpenP == 0) return;
        while (Depth && !(Stack()[Depth - 1].Row && Stack()[Depth - 1].Row->Kind == row->Kind)) Pop();
        if (!Depth) return;
        top = &Stack()[Depth - 1];
    }
    const TagRow* row = top->Row;
    const uint64_t start = top->TextPos;
    const bool display = !row && ApplyDisplay && top->Para.IsSet(AuxSet);
    const unsigned aux = top->Para.GetAux();
    Pop();
    if (!row) {
        if (!display) return;
        const uint64_t before = pText->GetLength();
        if (aux == 1 || aux == 2) Break();
        if (aux == 2 && before > start) pText->Remove(start, int64_t(before - start));
        return;
    }
    if (row->Kind == TagP) {
        if (!bySlash) Break();
    } else if (row->Kind == TagLi) {
        Break();
    }
}

void Parser::Run(const TextFormat& textFormat, const ParagraphFormat& paragraphFormat)
{
    Current = textFormat;
    Current.SetUrl("", 0);
    CurrentPara = paragraphFormat;
    Last = textFormat;
    if (pText->Flags & StyledText::CrNewLine) LineBreak[0] = 13;
    for (;;) {
        const Token tok = NextToken();
        if (tok == TokStop || tok == TokFinished) break;
        switch (tok) {
        case TokText: {
            if (!Scratch.GetSize()) break;
            if (Condense && Scratch.GetSize() == 1 && Scratch[0] == ' ') {
                const Paragraph* last = pText->GetLastParagraph();
                if (!last || last->GetLength() == 0) break;
            }
            pText->AppendText(Scratch.GetData(), intptr_t(Scratch.GetSize()), StyledText::ModeEveryBreak,
                              Plain(&TopText()), &TopPara());
            Last = TopText();
            break;
        }
        case TokStart: StartTag(); break;
        case TokEnd: EndTag(false); break;
        case TokEmptyClose:
            if (!(LastRow && LastRow->Empty)) EndTag(true);
            break;
        default: break;
        }
    }
    pText->SetDefaultTextFormat(TopText());
    pText->SetDefaultParagraphFormat(TopPara());
    Last = *pText->GetDefaultTextFormat();
    pText->EnsureTerminator();
    const size_t count = pText->GetParagraphCount();
    if (count && pText->GetLastParagraph()->GetLength() == 0) {
        Allocator* a = pText->GetAllocator();
        for (size_t i = count; i > 0; --i) {
            Paragraph* p = pText->GetParagraph(i - 1);
            if (p->GetLength() > 1) break;
            p->SetTextFormat(a, Last, 0, -1);
        }
    }
}

} // namespace

bool HtmlParser::IsWordChar(char16_t ch) { return CharClassTable::WordChars.Contains(ch); }

bool HtmlParser::ParseHtmlInt(const char16_t* s, size_t n, int32_t* out)
{
    if (!s || n == 0) return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    int64_t v = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    *out = Clamp<int32_t>(v, INT32_MIN, INT32_MAX);
    return true;
}

bool HtmlParser::ParseHtmlNumber(const char16_t* s, size_t n, double* out)
{
    if (!s || n == 0) return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    double v = 0, scale = 1;
    bool fraction = false;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= '0' && c <= '9') {
            if (fraction) {
                scale /= 10;
                v += (c - '0') * scale;
            } else if (v < 1e15) {
                v = v * 10 + (c - '0');
            }
        } else if ((c == '.' || c == ',') && !fraction) {
            fraction = true;
        } else {
            return false;
        }
    }
    *out = negative ? -v : v;
    return true;
}

bool HtmlParser::ParseHtmlHex(const char16_t* s, size_t n, uint32_t* out)
{
    if (!s || n == 0) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * 16 + uint64_t(d);
        if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    }
    *out = uint32_t(v);
    return true;
}

bool HtmlParser::ParseHtml(StyledText* text, const char16_t* html, size_t length, HTMLImageTagInfoArray* images,
                           bool multiline, bool condenseWhite, bool applyDisplay, const TextFormat* textFormat,
                           const ParagraphFormat* paragraphFormat)
{
    if (!text) return false;
    if (!html || length == 0) {
        text->EnsureTerminator();
        return false;
    }
    const TextFormat& tf = textFormat ? *textFormat : *text->GetDefaultTextFormat();
    const ParagraphFormat& pf = paragraphFormat ? *paragraphFormat : *text->GetDefaultParagraphFormat();
    // The parser's element stack is too large for the stack of a deep caller.
    const AllocLabel label(74);
    void* block = GlobalHeap->Alloc(sizeof(Parser), &label);
    if (!block) return false;
    auto* parser = new (block) Parser(text, html, length, images, multiline, condenseWhite, applyDisplay);
    const TextFormat tfCopy(tf, nullptr);
    const ParagraphFormat pfCopy(pf);
    parser->Run(tfCopy, pfCopy);
    parser->~Parser();
    GlobalHeap->Free(block);
    return true;
}

bool HtmlParser::ParseHtmlUtf8(StyledText* text, const char* html, size_t length, HTMLImageTagInfoArray* images,
                               bool multiline, bool condenseWhite, bool applyDisplay, const TextFormat* textFormat,
                               const ParagraphFormat* paragraphFormat)
{
    if (!html || length == 0)
        return ParseHtml(text, nullptr, 0, images, multiline, condenseWhite, applyDisplay, textFormat, paragraphFormat);
    ArrayData<char16_t> units(nullptr, 74);
    if (length > (size_t(1) << 36) || !units.Resize(length + 1)) return false;
    const size_t n = WideText::Decode(units.GetData(), html, length);
    return ParseHtml(text, units.GetData(), n, images, multiline, condenseWhite, applyDisplay, textFormat,
                     paragraphFormat);
}

} // namespace Vantorium::Render::Text
