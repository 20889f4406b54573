// The text engine: reflow of a 200-paragraph document after a one-character edit next to a full
// reflow, formatting 10k characters, reading 1 MB of field HTML (next to libxml2's HTML reader on
// the same text) and interning 10k text formats (next to a std::unordered_set of equal keys).
#include "bench/BenchTextFonts.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/HtmlParser.h"

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;
using namespace Vantorium::Render::Text;

namespace {

using BenchText::BenchFonts;

void EnsureKernel()
{
    struct Kernel {
        Kernel() { System::Init(SysAllocMalloc::GetSystemSingleton()); }
    };
    static Kernel kernel;
}

std::string Prose(size_t chars)
{
    const char* words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur ", "adipiscing ", "elit. "};
    std::string s;
    for (size_t i = 0; s.size() < chars; ++i) s += words[(i * 7 + i / 3) % 8];
    s.resize(chars);
    return s;
}

struct ViewSetup {
    BenchFonts* Fonts;
    Allocator* Alloc;
    DocView* View;

    explicit ViewSetup(const std::string& text)
    {
        Fonts = new BenchFonts();
        Alloc = new Allocator(nullptr, 0);
        View = new DocView(Alloc, Fonts, nullptr);
        View->TextFlags |= DocView::WordWrap | DocView::Multiline;
        TextFormat f;
        f.ResetToDefaults();
        View->GetDocument()->SetDefaultTextFormat(f);
        View->SetFrame({0, 0, 8000, 200000}, 0);
        View->SetPlainText(text.c_str());
        View->LineTotal();
    }
    ~ViewSetup()
    {
        View->Release();
        Alloc->Release();
        Fonts->Release();
    }
};

std::string Paragraphs(size_t count, size_t chars)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) text += Prose(chars) + "\n";
    return text;
}

void ReflowAfterOneCharacterEdit(benchmark::State& state)
{
    EnsureKernel();
    ViewSetup s(Paragraphs(200, 300));
    uint64_t at = 150 * 301 + 10;
    for (auto _ : state) {
        s.View->ApplyEdit(PutChar, EditArgs{at, 0, u'x'});
        benchmark::DoNotOptimize(s.View->LineTotal());
        s.View->ApplyEdit(EraseChar, EditArgs{at});
        benchmark::DoNotOptimize(s.View->LineTotal());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(ReflowAfterOneCharacterEdit);

void FullReflow(benchmark::State& state)
{
    EnsureKernel();
    ViewSetup s(Paragraphs(200, 300));
    for (auto _ : state) {
        s.View->NotifyTextChanged(0x100);
        benchmark::DoNotOptimize(s.View->LineTotal());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(FullReflow);

void Format10kCharacters(benchmark::State& state)
{
    EnsureKernel();
    ViewSetup s(Prose(10000));
    for (auto _ : state) {
        s.View->NotifyTextChanged(0x100);
        benchmark::DoNotOptimize(s.View->LineTotal());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(Format10kCharacters);

std::string FieldHtml(size_t bytes)
{
    std::string html;
    for (size_t i = 0; html.size() < bytes; ++i) {
        html += "<TEXTFORMAT LEADING=\"2\"><P ALIGN=\"LEFT\"><FONT FACE=\"Bench\" SIZE=\"12\" COLOR=\"#";
        html += (i % 2) ? "FF0000" : "000000";
        html += "\" LETTERSPACING=\"0\" KERNING=\"0\">" + Prose(120) + "<B>bold &amp; text</B> and a <A HREF=\"go\">link</A>";
        html += "</FONT></P></TEXTFORMAT>";
    }
    return html;
}

void ParseFieldHtml(benchmark::State& state)
{
    EnsureKernel();
    const std::string html = FieldHtml(1 << 20);
    auto* alloc = new Allocator(nullptr, 0);
    TextFormat f;
    f.ResetToDefaults();
    for (auto _ : state) {
        auto* text = new StyledText(alloc);
        HtmlParser::ParseHtmlUtf8(text, html.data(), html.size(), nullptr, true, false, false, &f, nullptr);
        benchmark::DoNotOptimize(text->GetLength());
        text->Release();
    }
    alloc->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(ParseFieldHtml)->Unit(benchmark::kMillisecond);

void ParseFieldHtmlLibxml2(benchmark::State& state)
{
    const std::string html = FieldHtml(1 << 20);
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8",
                                        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(ParseFieldHtmlLibxml2)->Unit(benchmark::kMillisecond);

void InternTextFormats(benchmark::State& state)
{
    EnsureKernel();
    std::vector<TextFormat> formats(10000);
    for (size_t i = 0; i < formats.size(); ++i) {
        formats[i].SetFontName(i % 3 ? "Arial" : "Times");
        formats[i].SetFontSize(float(8 + i % 40));
        formats[i].SetColor(uint32_t(i * 2654435761u));
    }
    for (auto _ : state) {
        auto* alloc = new Allocator(nullptr, 0);
        for (const TextFormat& f : formats) alloc->InternTextFormat(f)->Release();
        benchmark::DoNotOptimize(alloc->GetTextFormatCount());
        alloc->Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(formats.size()));
}
BENCHMARK(InternTextFormats);

struct FormatKey {
    std::string Font;
    uint32_t Size, Color;
    bool operator==(const FormatKey& o) const { return Size == o.Size && Color == o.Color && Font == o.Font; }
};
struct FormatKeyHash {
    size_t operator()(const FormatKey& k) const
    {
        return std::hash<std::string>()(k.Font) ^ (size_t(k.Size) << 32) ^ k.Color;
    }
};

void InternStdUnorderedSet(benchmark::State& state)
{
    std::vector<FormatKey> keys(10000);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = FormatKey{i % 3 ? "Arial" : "Times", uint32_t((8 + i % 40) * 20), uint32_t(i * 2654435761u)};
    for (auto _ : state) {
        std::unordered_set<FormatKey, FormatKeyHash> set;
        for (const FormatKey& k : keys) set.insert(k);
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
}
BENCHMARK(InternStdUnorderedSet);

} // namespace

BENCHMARK_MAIN();
