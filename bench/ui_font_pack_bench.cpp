// Bind-time glyph packing: measuring, arranging and rasterising every glyph of a font into
// textures, for fonts of 95 and 1000 distinct outlines at the default 48-pixel nominal size, and
// a font whose glyphs all share one outline (the merge path).
#include "tests/ui/player/OutlineFontSupport.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FontGlyphPacker.h"
#include "ui/player/FontResource.h"

#include <benchmark/benchmark.h>

using namespace Vantorium;
using namespace OutlineFontTest;

namespace {

// A glyph-like outline: an outer box with a notch and a hole, sized by the glyph's number.
Ptr<PolygonShape> GlyphOutline(unsigned i)
{
    const float w = 400 + float(i * 37 % 900), h = 700 + float(i * 53 % 700);
    auto s = Ptr<PolygonShape>::Adopt(new PolygonShape());
    s->Paths.push_back({0, -h, w, -h, w, 0, w * 0.5f, -h * 0.3f, 0, 0});
    s->Paths.push_back({w * 0.3f, -h * 0.8f, w * 0.3f, -h * 0.5f, w * 0.7f, -h * 0.5f, w * 0.7f, -h * 0.8f});
    return s;
}

void PackFont(benchmark::State& state, bool shared)
{
    System::Init(SysAllocMalloc::GetSystemSingleton());
    const unsigned count = unsigned(state.range(0));
    std::vector<Ptr<PolygonShape>> outlines;
    for (unsigned i = 0; i < count; ++i) outlines.push_back(GlyphOutline(shared ? 0 : i));
    const Wqo::FontPackParams params;
    uint32_t nextId = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto font = Ptr<OutlineFont>::Adopt(new OutlineFont());
        font->Glyphs = outlines;
        auto resource = Ptr<Wqo::FontResource>::Adopt(new Wqo::FontResource(font.Get(), nullptr));
        ArrayData<Wqo::FontResource*> list;
        list.PushBack(resource.Get());
        state.ResumeTiming();
        Wqo::FontGlyphPacker::PackFonts(&params, list, &nextId, nullptr);
        benchmark::DoNotOptimize(font->GetTextureGlyph(count - 1));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    outlines.clear();
    System::Destroy();
}

void BM_PackDistinctGlyphs(benchmark::State& state) { PackFont(state, false); }
void BM_PackSharedOutline(benchmark::State& state) { PackFont(state, true); }

} // namespace

BENCHMARK(BM_PackDistinctGlyphs)->Arg(95)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSharedOutline)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
