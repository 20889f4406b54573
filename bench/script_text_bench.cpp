// The script side of text fields: TextField.text set to 1,000 characters and the whole text
// formatted again through setTextFormat, next to the player's SetTextValue alone on the same
// field, so the difference is the class's own cost. Each round switches between two texts, so
// no set is skipped as unchanged, and asks for the line count, so the view formats every time.
#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/SwfWriter.h"
#include "tests/ui/player/TextTagWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/player/TextField.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/text/DocView.h"
#include "ui/script/AS3Support.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

void StartKernel()
{
    static const bool started = [] {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        return true;
    }();
    (void)started;
}

class TextBenchOpener : public FileOpener {
public:
    Bytes File;
    Vantorium::File* OpenFile(const char* url, int32_t, int32_t) override
    {
        return new MemoryFile(String(url), File.data(), int32_t(File.size()));
    }
    int64_t GetFileModifyTime(const char*) override { return 0; }
};

// A script movie with a box font of the letters and a wide, multiline, word-wrapped field of it.
struct TextMovie {
    TextMovie()
    {
        StartKernel();
        std::vector<FontGlyph> glyphs;
        for (char c : std::string("abcdefghijklmnopqrstuvwxyz "))
            glyphs.push_back({uint16_t(c), GlyphOutlineBox(0, -700, 400, 700), 500});
        Font2Options font;
        font.Code = 75;
        EditTextOptions edit;
        edit.FontId = 7;
        edit.FontHeight = 240;
        edit.UseOutlines = true;
        edit.Multiline = true;
        edit.WordWrap = true;
        edit.XMax = 8000;
        edit.YMax = 8000;
        opener = Ptr<TextBenchOpener>::Adopt(new TextBenchOpener());
        MovieOptions o;
        o.FrameRate = 30 << 8;
        opener->File = Movie(Concat({Tag(69, {8, 0, 0, 0}), DefineFont2(7, "Sans", glyphs, {}, font),
                                     DefineEditText(5, edit), PlaceObject2(1, 5), ShowFrame(), End()}),
                             o);
        zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
        loader = std::make_unique<Loader>(opener.Get(), zlib.Get());
        support = Ptr<AS3Support>::Adopt(new AS3Support());
        loader->SetState(StateBag::State_AS3Support, support.Get());
        def = Ptr<MovieDefImpl>::Adopt(loader->CreateMovie("text.swf", 2));
        movie = def ? Ptr<MovieImpl>::Adopt(def->CreateInstance()) : Ptr<MovieImpl>();
        if (!movie) return;
        movie->Advance(0.0f, 0, true);
        root = static_cast<ScriptMovieRoot*>(movie->GetScriptRoot());
        Sprite* stage = movie->GetLevelMovie(0);
        field = stage ? static_cast<TextField*>(stage->GetDisplayList().GetAtDepth(1)) : nullptr;
        auto* peer = field ? static_cast<ScriptDisplayObject*>(field->GetScriptPeer()) : nullptr;
        if (peer && peer->CreateScriptObject(true)) script = ScriptValue(peer->GetScriptObject());
        for (int i = 0; i < 1000; ++i) {
            texts[0] += char('a' + i % 26);
            texts[1] += i % 7 == 6 ? ' ' : char('z' - i % 26);
        }
    }
    ~TextMovie()
    {
        script = ScriptValue();
        movie = nullptr;
        def = nullptr;
        loader.reset();
    }
    ScriptVM* VM() const { return root ? root->GetVM() : nullptr; }
    Multiname Name(const char* name) const
    {
        return Multiname(VM()->GetPublicNamespace(), ScriptValue(ASString(VM()->GetStringManager().CreateConstStringNode(name))));
    }

    Ptr<TextBenchOpener> opener;
    Ptr<ZlibSupport> zlib;
    std::unique_ptr<Loader> loader;
    Ptr<AS3Support> support;
    Ptr<MovieDefImpl> def;
    Ptr<MovieImpl> movie;
    ScriptMovieRoot* root = nullptr;
    TextField* field = nullptr;
    ScriptValue script;
    std::string texts[2];
};

void BM_ScriptTextSetAndFormatted(benchmark::State& state)
{
    TextMovie m;
    ScriptVM* vm = m.VM();
    if (!vm || !m.script.GetObject()) return state.SkipWithError("no script text field");
    auto* object = static_cast<ScriptObject*>(m.script.GetObject());
    ScriptValue format;
    vm->ConstructByName("flash.text.TextFormat", nullptr, format, 0, nullptr, false);
    if (!format.GetObject()) return state.SkipWithError("no TextFormat");
    ScriptValue size;
    size.SetNumber(14);
    static_cast<ScriptObject*>(format.GetObject())->SetProperty(m.Name("size"), size);
    const Multiname text = m.Name("text"), setTextFormat = m.Name("setTextFormat");
    ScriptValue values[2] = {ScriptValue(ASString(vm->GetStringManager().CreateStringNode(m.texts[0].c_str()))),
                             ScriptValue(ASString(vm->GetStringManager().CreateStringNode(m.texts[1].c_str())))};
    size_t round = 0;
    for (auto _ : state) {
        object->SetProperty(text, values[round++ & 1]);
        ScriptValue ignored;
        object->CallProperty(setTextFormat, ignored, 1, &format);
        benchmark::DoNotOptimize(m.field->GetDocView()->LineTotal());
    }
    if (vm->IsExceptionPending()) state.SkipWithError("a member raised");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_SetTextValueAlone(benchmark::State& state)
{
    TextMovie m;
    if (!m.field) return state.SkipWithError("no text field");
    size_t round = 0;
    for (auto _ : state) {
        m.field->SetTextValue(m.texts[round++ & 1].c_str(), false);
        benchmark::DoNotOptimize(m.field->GetDocView()->LineTotal());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_ScriptTextSetAndFormatted);
BENCHMARK(BM_SetTextValueAlone);
BENCHMARK_MAIN();
