// Document views over the fixed font: 20-pixel text (200 twips per character, lines 400 twips
// high) unless a test asks for another size.
#pragma once

#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/text/DocView.h"
#include "ui/render/text/LineBreakQuery.h"

#include <string>
#include <vector>

class DocViewTest : public TextTest {
protected:
    using DocView = Vantorium::Render::Text::DocView;

    void SetUp() override
    {
        TextTest::SetUp();
        Fonts = new FixedFontManager();
        Sink = new RecordingLog();
    }
    void TearDown() override
    {
        for (auto* v : Views) v->Release();
        Fonts->Release();
        Sink->Release();
        TextTest::TearDown();
    }

    // A view of width x height twips (frame from 0, 0) over text in the fixed font.
    DocView* MakeView(const char* text, float width, float height = 20000,
                      uint8_t flags = DocView::WordWrap | DocView::Multiline, uint16_t sizeTwips = 400)
    {
        auto* v = new DocView(Alloc, Fonts, Sink);
        Views.push_back(v);
        v->TextFlags = uint8_t(flags | DocView::LayoutBit2);
        Vantorium::Render::Text::TextFormat f;
        f.ResetToDefaults();
        f.SetFontName("Fixed");
        f.FontSize = sizeTwips;
        v->GetDocument()->SetDefaultTextFormat(f);
        v->SetFrame({0, 0, width + 80, height + 80}, 0);
        if (text) v->SetPlainText(text);
        return v;
    }

    // Each line as its characters, '|' for a line break, '$' for the end glyph.
    static std::vector<std::string> LineTexts(DocView* v)
    {
        std::vector<std::string> out;
        const uint32_t n = v->LineTotal();
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t count = 0;
            const char16_t* t = v->LineTextOf(i, &count);
            std::string s;
            for (uint64_t k = 0; t && k < count; ++k)
                s += t[k] == 10 || t[k] == 13 ? '|' : t[k] < 128 ? char(t[k]) : '?';
            out.push_back(s);
        }
        return out;
    }

    FixedFontManager* Fonts = nullptr;
    RecordingLog* Sink = nullptr;
    std::vector<DocView*> Views;
};
