// Text field editing: typing 1,000 characters through the editor kit (microseconds a key), next to
// the same insertions made straight on the document view as the floor of the document's own work,
// and setting and formatting a 1,000- and a 10,000-character HTML text in a field's view (milliseconds).
#include "bench/BenchTextFonts.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/EditorKit.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/FontHandle.h"

#include <benchmark/benchmark.h>

#include <string>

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

// An input field's view: multiline, word-wrapped, 400 pixels wide.
struct Field {
    BenchFonts* Fonts = new BenchFonts();
    Allocator* Alloc = new Allocator(nullptr, 0);
    DocView* View = new DocView(Alloc, Fonts, nullptr);

    Field()
    {
        View->TextFlags |= DocView::WordWrap | DocView::Multiline;
        TextFormat f;
        f.ResetToDefaults();
        View->GetDocument()->SetDefaultTextFormat(f);
        View->SetFrame({0, 0, 8000, 200000}, 0);
    }
    ~Field()
    {
        View->Release();
        Alloc->Release();
        Fonts->Release();
    }
};

constexpr int kKeys = 1000;

char16_t KeyAt(int i) { return i % 9 == 8 ? u' ' : char16_t(u'a' + i % 26); }

void TypeThroughTheEditorKit(benchmark::State& state)
{
    EnsureKernel();
    Field field;
    auto kit = Ptr<Wqo::Text::EditorKit>::Adopt(new Wqo::Text::EditorKit(field.View));
    kit->SetFlag(Wqo::Text::EditorKit::Selectable, true);
    for (auto _ : state) {
        state.PauseTiming();
        field.View->SetPlainText("");
        kit->SetCursorPos(0, false);
        field.View->LineTotal();
        state.ResumeTiming();
        // Each key is formatted before the next, as a frame would draw it.
        for (int i = 0; i < kKeys; ++i) {
            kit->OnChar(KeyAt(i));
            field.View->LineTotal();
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    kit->Detach();
}
BENCHMARK(TypeThroughTheEditorKit)->Unit(benchmark::kMicrosecond);

void InsertStraightIntoTheDocument(benchmark::State& state)
{
    EnsureKernel();
    Field field;
    for (auto _ : state) {
        state.PauseTiming();
        field.View->SetPlainText("");
        field.View->LineTotal();
        state.ResumeTiming();
        for (int i = 0; i < kKeys; ++i) {
            field.View->ApplyEdit(PutChar, EditArgs{uint64_t(i), 0, KeyAt(i)});
            field.View->LineTotal();
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(InsertStraightIntoTheDocument)->Unit(benchmark::kMicrosecond);

std::string Html(size_t chars)
{
    const char* fragments[] = {"<b>lorem</b> ", "ipsum ", "<font color='#FF0000'>dolor</font> ", "sit amet, ",
                            "<i>consectetur</i> ", "adipiscing elit. "};
    std::string text, body;
    for (size_t i = 0; text.size() + body.size() < chars; ++i) {
        if (i % 12 == 11) {
            text += "<p>" + body + "</p>";
            body.clear();
        }
        body += fragments[i % 6];
    }
    return text + "<p>" + body + "</p>";
}

void SetAndFormatHtml(benchmark::State& state)
{
    EnsureKernel();
    Field field;
    const std::string html = Html(size_t(state.range(0)));
    for (auto _ : state) {
        field.View->SetHtml(html.c_str(), intptr_t(html.size()), 0, nullptr);
        benchmark::DoNotOptimize(field.View->LineTotal());
    }
}
BENCHMARK(SetAndFormatHtml)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
