// The script side of the host road: ExternalInterface.call round trips (a name and one Number,
// as a slider change sends them) to a host handler that sets a return value, next to a direct
// C++ virtual call handed the same records and answering the same value.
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
#include "ui/player/ExternalInterface.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/player/TextField.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/text/DocView.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ExternalValue.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include "bench/ScriptMovieBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

using ScriptMovieBench::BenchOpener;
using ScriptMovieBench::Kernel;


// The host's answer: the slider value it was sent, doubled.
class AnsweringHandler : public ExternalInterface {
public:
    void Callback(MovieImpl* movie, const char*, const ExternalValue* args, unsigned count) override
    {
        Answer.SetNumber(count ? args[0].GetNumber() * 2 : 0);
        static_cast<ScriptMovieRoot*>(movie->GetScriptRoot())->SetExternalInterfaceRetVal(Answer);
    }
    ExternalValue Answer;
};

struct ScriptMovie {
    ScriptMovie()
    {
        Kernel();
        opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
        MovieOptions o;
        o.FrameRate = 30 << 8;
        opener->File = Movie(Concat({Tag(69, {8, 0, 0, 0}), ShowFrame(), End()}), o);
        zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
        loader = std::make_unique<Loader>(opener.Get(), zlib.Get());
        support = Ptr<AS3Support>::Adopt(new AS3Support());
        loader->SetState(StateBag::State_AS3Support, support.Get());
        def = Ptr<MovieDefImpl>::Adopt(loader->CreateMovie("bench.swf", 2));
        movie = Ptr<MovieImpl>::Adopt(def->CreateInstance());
        root = static_cast<ScriptMovieRoot*>(movie->GetScriptRoot());
        root->Init();
        handler = Ptr<AnsweringHandler>::Adopt(new AnsweringHandler());
        movie->GetStateBag().SetState(StateBag::State_ExternalInterface, handler.Get());
    }
    ~ScriptMovie()
    {
        movie->GetStateBag().SetState(StateBag::State_ExternalInterface, nullptr);
        movie = nullptr;
        def = nullptr;
        loader.reset();
    }
    Ptr<BenchOpener> opener;
    Ptr<ZlibSupport> zlib;
    std::unique_ptr<Loader> loader;
    Ptr<AS3Support> support;
    Ptr<MovieDefImpl> def;
    Ptr<MovieImpl> movie;
    ScriptMovieRoot* root = nullptr;
    Ptr<AnsweringHandler> handler;
};

void BM_ExternalInterfaceCallRoundTrip(benchmark::State& state)
{
    ScriptMovie m;
    ScriptVM* vm = m.root->GetVM();
    static constexpr char Name[] = "flash.external.ExternalInterface";
    ScriptClass* external = vm->GetClassByName(Name, sizeof Name - 1, vm->GetSystemDomain());
    if (!external) return state.SkipWithError("no ExternalInterface class");
    ScriptValue receiver;
    receiver.AssignClass(external);
    ASString member(vm->GetStringManager());
    member = "call";
    ScriptValue call;
    if (!external->GetProperty(Multiname(vm->GetPublicNamespace(), ScriptValue(member)), call))
        return state.SkipWithError("no call member");
    ASString name(vm->GetStringManager());
    name = "OnTimeSliderChange";
    ScriptValue args[2];
    args[0] = ScriptValue(name);
    double value = 0;
    for (auto _ : state) {
        args[1].SetNumber(value += 0.5);
        ScriptValue result;
        vm->Execute(call, receiver, result, 2, args);
        benchmark::DoNotOptimize(result.GetNumber());
    }
    if (vm->IsExceptionPending()) state.SkipWithError("the call raised");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The floor: a virtual call handed the same name and record, answering through a record.
struct Host {
    virtual ~Host() = default;
    virtual void Callback(const char* name, const ExternalValue* args, unsigned count, ExternalValue& answer) = 0;
};
struct DoublingHost final : Host {
    void Callback(const char* name, const ExternalValue* args, unsigned count, ExternalValue& answer) override
    {
        benchmark::DoNotOptimize(name);
        answer.SetNumber(count ? args[0].GetNumber() * 2 : 0);
    }
};

void BM_DirectVirtualCallSameRecords(benchmark::State& state)
{
    DoublingHost h;
    Host* host = &h;
    benchmark::DoNotOptimize(host);
    ExternalValue record, answer;
    double value = 0;
    for (auto _ : state) {
        record.SetNumber(value += 0.5);
        host->Callback("OnTimeSliderChange", &record, 1, answer);
        benchmark::DoNotOptimize(answer.Data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}



// A script movie with a box font of the letters and a wide, multiline, word-wrapped field of it.
struct TextMovie {
    TextMovie()
    {
        Kernel();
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
        opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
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

    Ptr<BenchOpener> opener;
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

BENCHMARK(BM_ExternalInterfaceCallRoundTrip);
BENCHMARK(BM_DirectVirtualCallSameRecords);
BENCHMARK(BM_ScriptTextSetAndFormatted);
BENCHMARK(BM_SetTextValueAlone);
BENCHMARK_MAIN();
