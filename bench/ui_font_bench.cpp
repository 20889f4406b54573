// Fonts of a movie: font handles asked of the font manager with its cache and with the cache
// emptied before every request (handles per second), and the outlines of all 500 glyphs of one
// font: decoded from a compacted font block into glyph shapes, against the shape records of the
// same glyphs read from DefineFont3 (each outline walked once in both).
#include "tests/ui/player/FontTagWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"
#include "ui/player/FontManager.h"
#include "ui/player/FontResource.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/text/GlyphShape.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace SwfTest;

namespace {

constexpr int kGlyphs = 500;
constexpr int kFonts = 20;

class BenchOpener : public Wqo::FileOpener {
public:
    const Bytes* pFile = nullptr;
    File* OpenFile(const char* url, int32_t, int32_t) override
    {
        return new MemoryFile(String(url), pFile->data(), int32_t(pFile->size()));
    }
    int64_t GetFileModifyTime(const char*) override { return 0; }
};

// An outline of about 24 edges around a glyph's box, in font units u per em unit.
Bytes ShapeGlyph(int i, int32_t u)
{
    BitWriter b;
    b.UB(1, 4);
    b.UB(0, 4);
    b.UB(0, 1);
    b.UB(0x03, 5);
    b.UB(16, 5);
    b.SB(10 * u, 16);
    b.SB(-600 * u, 16);
    b.UB(1, 1);
    for (int e = 0; e < 24; ++e) {
        const int32_t dx = ((e * 7 + i) % 11 - 5) * 10 * u, dy = ((e * 5 + i) % 13 - 6) * 10 * u;
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(14, 4);
        b.UB(1, 1);
        b.SB(dx ? dx : u, 16);
        b.SB(dy ? dy : u, 16);
    }
    b.UB(0, 6);
    b.Align();
    return b.Data;
}

Bytes CompactedGlyph(int i)
{
    Bytes o;
    for (int32_t v : {10, -600, 500, 0}) CompactedWriter::SI15(&o, v);
    CompactedWriter::UI15(&o, 1);
    CompactedWriter::SI15(&o, 10);
    CompactedWriter::SI15(&o, -600);
    CompactedWriter::UI30(&o, 24 << 1);
    for (int e = 0; e < 24; ++e) {
        const int32_t dx = ((e * 7 + i) % 11 - 5) * 10, dy = ((e * 5 + i) % 13 - 6) * 10;
        CompactedWriter::Edge(&o, 6, {dx ? dx : 1, dy ? dy : 1}, 14);
    }
    return o;
}

struct Fixture {
    Bytes File;
    Ptr<BenchOpener> Opener;
    Ptr<Wqo::ZlibSupport> Zlib;
    std::unique_ptr<Wqo::Loader> TheLoader;
    Ptr<Wqo::MovieDefImpl> Def;
    Fixture()
    {
        System::Init(SysAllocMalloc::GetSystemSingleton());
        std::vector<FontGlyph> glyphs;
        CompactedWriter compact;
        for (int i = 0; i < kGlyphs; ++i) {
            glyphs.push_back({uint16_t(0x100 + i), ShapeGlyph(i, 20), uint16_t(500 * 20)});
            compact.Glyphs.push_back({uint16_t(0x100 + i), 500, CompactedGlyph(i)});
        }
        Font2Options o;
        o.Code = 75;
        o.WideOffsets = true;
        Bytes tags = Concat({DefineFont2(1, "Shapes", glyphs, {}, o), compact.Tag1005(2)});
        for (int f = 0; f < kFonts; ++f) {
            const Bytes t = DefineFont2(uint16_t(10 + f), "Face" + std::to_string(f), {glyphs[0], glyphs[1]});
            tags.insert(tags.end(), t.begin(), t.end());
        }
        File = Movie(Concat({tags, ShowFrame(), End()}));
        Opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
        Opener->pFile = &File;
        Zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        TheLoader = std::make_unique<Wqo::Loader>(Opener.Get(), Zlib.Get());
        Def = Ptr<Wqo::MovieDefImpl>::Adopt(TheLoader->CreateMovie("fonts.swf", 2));
    }
    Render::Font* Font(uint32_t id) const
    {
        Ptr<Wqo::Resource> r = Ptr<Wqo::Resource>::Adopt(Def ? Def->GetResource(id) : nullptr);
        // The movie keeps its resources, so the font outlives this reference.
        return r ? static_cast<Wqo::FontResource*>(r.Get())->GetFont() : nullptr;
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void CreateFontHandles(benchmark::State& state, bool cached)
{
    // The kernel starts with the fixture, before the manager is allocated.
    Wqo::MovieDefImpl* def = Data().Def.Get();
    Ptr<Wqo::FontManager> manager = Ptr<Wqo::FontManager>::Adopt(new Wqo::FontManager(def));
    std::vector<std::string> names;
    for (int f = 0; f < kFonts; ++f) names.push_back("face" + std::to_string(f));
    std::vector<Ptr<Render::Text::FontHandle>> keep(names.size());
    size_t i = 0;
    for (auto _ : state) {
        if (!cached) manager->CleanCache();
        const size_t k = i++ % names.size();
        Ptr<Render::Text::FontHandle> h =
            Ptr<Render::Text::FontHandle>::Adopt(manager->CreateFontHandle(names[k].c_str(), 0, false, nullptr));
        if (!h) {
            state.SkipWithError("no font");
            return;
        }
        benchmark::DoNotOptimize(h.Get());
        // Cached handles stay alive, as text objects would keep them.
        if (cached) keep[k] = h;
    }
    keep.clear();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

float Walk(const Render::ShapeDataInterface& shape)
{
    Render::ShapeReadState st(shape.FirstPathPosition());
    float p[6], sum = 0;
    uint32_t styles[3];
    while (shape.ReadPathHeader(&st, p, styles) != Render::ShapeDataInterface::Header_End)
        while (shape.ReadPathEdge(&st, p) != Render::ShapeDataInterface::Edge_End) sum += p[0];
    return sum;
}

void BM_CreateFontHandleCached(benchmark::State& state) { CreateFontHandles(state, true); }
void BM_CreateFontHandleUncached(benchmark::State& state) { CreateFontHandles(state, false); }

void BM_BuildGlyphShapeCompacted(benchmark::State& state)
{
    Render::Font* font = Data().Font(2);
    if (!font || font->GetGlyphShapeCount() != kGlyphs) return state.SkipWithError("no compacted font");
    Render::GlyphShape shape;
    for (auto _ : state)
        for (unsigned g = 0; g < kGlyphs; ++g) {
            font->BuildGlyphShape(g, 0, &shape);
            benchmark::DoNotOptimize(Walk(shape));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
}

void BM_GetGlyphShapeDefineFont3(benchmark::State& state)
{
    Render::Font* font = Data().Font(1);
    if (!font || font->GetGlyphShapeCount() != kGlyphs) return state.SkipWithError("no DefineFont3 font");
    for (auto _ : state)
        for (unsigned g = 0; g < kGlyphs; ++g) benchmark::DoNotOptimize(Walk(*font->GetGlyphShape(g)));
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
}

BENCHMARK(BM_CreateFontHandleCached);
BENCHMARK(BM_CreateFontHandleUncached);
BENCHMARK(BM_BuildGlyphShapeCompacted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetGlyphShapeDefineFont3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
