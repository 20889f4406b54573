// Shared fixtures of the text engine tests: a running kernel, a font with fixed advances and a
// small helper to build styled text and read it back.
#pragma once

#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/kernel/Log.h"
#include "ui/render/text/Allocator.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/FontManagerBase.h"
#include "ui/render/text/StyledText.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

// Every glyph of "A".."z" and the digits, 512 units wide (10 twips at 20-point text); no
// kerning. Space is a glyph too.
class FixedFont : public Vantorium::Render::Font {
public:
    explicit FixedFont(const char* name = "Fixed") : Name(name)
    {
        Ascent = 800;
        Descent = 224;
    }
    const char* GetName() const override { return Name; }
    int GetGlyphIndex(uint16_t code) override { return code >= 32 && code < 127 ? int(code - 32) : -1; }
    float GetAdvance(unsigned) const override { return 512; }
    float GetKerningAdjustment(unsigned, unsigned) const override { return 0; }
    float GetGlyphWidth(unsigned) const override { return 512; }
    float GetGlyphHeight(unsigned) const override { return 1024; }
    Vantorium::Render::GlyphBox& GetGlyphBounds(unsigned, Vantorium::Render::GlyphBox* box) const override
    {
        *box = {0, -800, 512, 224};
        return *box;
    }
    uint32_t GetGlyphShapeCount() const override { return 95; }
    bool HasGlyphs() const override { return true; }

private:
    const char* Name;
};

// Knows one face, "Fixed" (any case); a list is searched left to right. Everything else is
// missing; the empty font is a second fixed font of no name.
class FixedFontManager : public Vantorium::Render::Text::FontManagerBase {
public:
    FixedFontManager()
    {
        auto* fixed = new FixedFont("Fixed");
        Fixed = new Vantorium::Render::Text::FontHandle(this, fixed);
        fixed->Release();
        auto* empty = new FixedFont("");
        Empty = new Vantorium::Render::Text::FontHandle(this, empty);
        empty->Release();
    }
    ~FixedFontManager() override
    {
        Fixed->Release();
        Empty->Release();
    }
    Vantorium::Render::Text::FontHandle* CreateFontHandle(const char* name, uint32_t, bool nameList,
                                                          Vantorium::Render::Text::FontSearchInfo* log) override
    {
        ++Lookups;
        std::string all(name ? name : "");
        size_t start = 0;
        for (;;) {
            const size_t comma = nameList ? all.find(',', start) : std::string::npos;
            std::string face = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            for (char& c : face) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (log) log->Text.AppendString(("looked for " + face + "\n").c_str());
            if (face == "fixed") {
                Fixed->AddRef();
                return Fixed;
            }
            if (comma == std::string::npos) return nullptr;
            start = comma + 1;
        }
    }
    Vantorium::Render::Text::FontHandle* GetEmptyFont() override
    {
        Empty->AddRef();
        return Empty;
    }

    Vantorium::Render::Text::FontHandle* Fixed;
    Vantorium::Render::Text::FontHandle* Empty;
    int Lookups = 0;
};

class RecordingLog : public Vantorium::Log {
public:
    void LogMessageVarg(const Vantorium::LogMessageId& id, const char* format, va_list args) override
    {
        char buffer[2048];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        Messages.emplace_back(buffer);
        Errors += id.IsError() ? 1 : 0;
    }
    std::vector<std::string> Messages;
    int Errors = 0;
};

class TextTest : public KernelTest {
protected:
    using Allocator = Vantorium::Render::Text::Allocator;
    using StyledText = Vantorium::Render::Text::StyledText;

    void SetUp() override
    {
        KernelTest::SetUp();
        Alloc = new Allocator(nullptr, 0);
    }
    void TearDown() override
    {
        Alloc->Release();
        KernelTest::TearDown();
    }

    // The whole text as 8-bit characters, separators shown as '|', the terminator as '$'.
    static std::string Dump(const StyledText& t)
    {
        std::string s;
        for (size_t i = 0; i < t.GetParagraphCount(); ++i) {
            const auto* p = t.GetParagraph(i);
            if (i) s += '/';
            for (uint64_t k = 0; k < p->Length; ++k) {
                const char16_t c = p->Text[k];
                s += c == 0 ? '$' : (c == 10 || c == 13) ? '|' : c < 128 ? char(c) : '?';
            }
        }
        return s;
    }

    static std::string Utf8(const Vantorium::String& s) { return std::string(s.ToCStr(), s.GetSize()); }

    Allocator* Alloc = nullptr;
};
