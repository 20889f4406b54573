// Whole movie files through the loader: the input is the file, opened by name through an
// in-memory file opener, read stored or inflated (or, without a movie signature, by the image
// readers into an image definition), its tags loaded into a definition, whose shapes (morph
// shapes' two ends too, and the pair split into a provider's layers), timelines and resources
// are then walked as a player would; then the movie plays a few
// frames with capture, jumps back and takes pointer and key input (a fixed sequence, then records
// read from the input's last bytes, so the fuzzer steers presses, moves, wheels and keys over the
// objects it placed). Script movies (the script flag
// of their file attributes) are made through the script support, so their DoABC blocks load
// into the movie's VM as their frames are reached and SymbolClass binds their ids. The load runs
// under a small movie memory budget, the scripts under an instruction budget and a short script
// time limit; its messages and the scripts' output are formatted as a host's log formats them.
// Seeds include a few compiled test programs (program_*), whose scripts run as their movie plays.
#include "UiKernelFuzz.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/player/FileOpener.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/Loader.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/player/PlaceObjectTag.h"
#include "ui/player/MorphShapeDef.h"
#include "ui/player/ShapeDef.h"
#include "ui/player/Stream.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/shapes/ShapeMeshProvider.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ScriptMovieRoot.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Vantorium;

namespace {

class InputOpener : public Wqo::FileOpener {
public:
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    // Imported movies are the input again, for a couple of names: enough to bind imports (and
    // meet cycles) without every run paying for the whole import budget.
    int ImportsLeft = 2;
    File* OpenFile(const char* url, int32_t, int32_t) override
    {
        if (std::strcmp(url, "fuzz/movie.swf") != 0 && ImportsLeft-- <= 0) return nullptr;
        return new MemoryFile(String(url), Data, int32_t(Size));
    }
    int64_t GetFileModifyTime(const char*) override { return 0; }
};

// Formats every message as a host's log does, so that what scripts and the player write (traces
// with NUL characters, long lines in pieces) is read to its stated end.
class FormattingLog : public Log {
public:
    void LogMessageVarg(const LogMessageId&, const char* format, va_list args) override
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
    }
};

class WalkShapes : public Wqo::MovieDef::ResourceVisitor {
public:
    void Visit(Wqo::MovieDef*, const Wqo::ResourceKey&, Wqo::Resource* r, void*) override
    {
        if (r->GetResourceTypeCode() == Wqo::Resource::RT_CharDef_Shape) {
            Walk(static_cast<Wqo::ShapeDef*>(r)->GetShape());
        } else if (r->GetResourceTypeCode() == Wqo::Resource::RT_CharDef_MorphShape) {
            // Both ends, then the pair rewritten into parallel paths and split into layers.
            auto* morph = static_cast<Wqo::MorphShapeDef*>(r);
            Walk(morph->GetStartShape());
            Walk(morph->GetEndShape());
            auto provider = Ptr<Render::ShapeMeshProvider>::Adopt(
                new Render::ShapeMeshProvider(morph->GetStartShape(), morph->GetEndShape()));
            Render::RectF bounds;
            if (provider) provider->GetMatrixBounds(&bounds, Render::Matrix2x4());
        }
    }

private:
    static void Walk(const Wqo::ConstShapeWithStyles* shape)
    {
        Render::ShapeReadState state;
        float p[6];
        uint32_t styles[3];
        int paths = 0;
        while (shape->ReadPathHeader(&state, p, styles) != Render::ShapeDataInterface::Header_End) {
            Render::FillStyle fill;
            Render::StrokeStyle line;
            shape->ReadFillStyle(styles[0], &fill);
            shape->ReadStrokeStyle(styles[2], &line);
            // Gradients from the file, turned into the colours an image is made from.
            if (fill.pFill && fill.pFill->pGradient) {
                uint32_t table[Render::GradientData::TableSize];
                fill.pFill->pGradient->BuildColorTable(table);
            }
            shape->SkipPathEdges(&state);
            if (++paths > 1 << 20) std::abort(); // a walk that never ends
        }
        Render::RectF bounds;
        shape->GetBounds(&bounds);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    StartUiKernelOnce();
    Ptr<InputOpener> opener = Ptr<InputOpener>::Adopt(new InputOpener());
    opener->Data = data;
    opener->Size = size;
    Ptr<Wqo::ZlibSupport> zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
    Wqo::Loader loader(opener.Get(), zlib.Get());
    // A small memory budget: a movie that states gigabytes of body or pixels is refused cheaply.
    Wqo::MovieMemoryParams memory = Wqo::MovieMemoryParams::Defaults();
    memory.MemoryBudget = uint64_t(64) << 20;
    loader.SetMemoryParams(memory);
    static Wqo::LogState* logState = new Wqo::LogState(new FormattingLog());
    loader.SetState(Wqo::StateBag::State_Log, logState);
    // Made once: it puts the script tags' loaders in the process-wide table. The instruction
    // budget below ends a busy script first; the time limit stands behind it, well inside
    // libFuzzer's own time-out.
    static Wqo::AS3Support* support = [] {
        auto* made = new Wqo::AS3Support();
        made->ScriptTimeLimit = 1.0;
        return made;
    }();
    loader.SetState(Wqo::StateBag::State_AS3Support, support);
    // Inputs without a movie signature go to the image readers and may make an image definition.
    static Wqo::ImageFileHandlerRegistry* images = new Wqo::ImageFileHandlerRegistry();
    loader.SetState(Wqo::StateBag::State_ImageFileHandlerRegistry, images);
    Ptr<Wqo::MovieDefImpl> def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("fuzz/movie.swf", 2));
    if (!def) return 0;
    if (Wqo::ImageResource* image = def->GetImageResource()) {
        if (def->GetVersion() != -1 || def->GetTimeline() || !image->GetImage()) std::abort();
        return 0;
    }
    WalkShapes walk;
    def->VisitResources(&walk, Wqo::MovieDef::Visit_All);
    // The frames' display-list tags, read as the timeline will read them.
    const auto& bytes = def->GetDataDef()->GetBytes();
    Wqo::Stream in(bytes.GetData(), bytes.GetSize(), String("fuzz/movie.swf"));
    Wqo::SpriteDef* timeline = def->GetTimeline();
    for (uint32_t f = 0; f < timeline->GetFrameCount(); ++f) {
        size_t n = 0;
        const Wqo::ExecuteTag* tags = timeline->GetFrameTags(f, &n);
        for (size_t i = 0; i < n; ++i) {
            if (!in.EnterTag(tags[i].DataOffset, tags[i].DataLength)) std::abort();
            Wqo::PlaceObjectTag place;
            place.Read(in, tags[i].TagCode);
            in.CloseTag();
        }
    }
    // Played as CreateInstance plays it, with a small object budget so that every run stays cheap.
    Ptr<Wqo::MovieImpl> movie;
    // A movie's VM is the dear part of a run: only script movies that carry blocks get one.
    if (def->GetScriptSupportStateType() == Wqo::StateBag::State_AS3Support &&
        def->GetDataDef()->GetLoadData().DoAbcCount != 0) {
        Ptr<Wqo::MovieHeapContext> context =
            Ptr<Wqo::MovieHeapContext>::Adopt(support->CreateMovieHeap("fuzz", support->HeapParameters, false));
        if (!context) return 0;
        movie = Ptr<Wqo::MovieImpl>::Adopt(support->CreateMovie(context.Get(), def.Get()));
        // The blocks' code runs now: a loop that never ends must not stall the run.
        if (movie && movie->GetScriptRoot())
            static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot())->SetInstructionBudget(20000);
    } else {
        movie = Ptr<Wqo::MovieImpl>::Adopt(new Wqo::MovieImpl(def.Get()));
    }
    if (!movie) return 0;
    movie->SetObjectBudget(2000);
    if (!movie->CreateLevelMovie(def.Get(), 0)) return 0;
    Wqo::MovieImpl::ViewportRecord vp;
    vp.BufferWidth = vp.Width = 64;
    vp.BufferHeight = vp.Height = 48;
    movie->SetViewport(vp);
    for (int i = 0; i < 4; ++i) movie->Advance(0.1f, 2, true);
    movie->GotoFrame(0);
    Wqo::MovieImpl::Event e;
    for (int32_t type : {1, 2, 1, 3, 5}) {
        e.Type = type;
        e.X = float(type * 7);
        e.Y = float(type * 5);
        e.KeyCode = 9;
        movie->HandleEvent(e);
    }
    // Up to 16 records of 4 bytes from the end: type (1 to 6), x, y (pixels), key or wheel.
    const size_t records = size / 4 < 16 ? size / 4 : 16;
    for (size_t r = 0; r < records; ++r) {
        const uint8_t* rec = data + size - 4 * (r + 1);
        e = Wqo::MovieImpl::Event();
        e.Type = 1 + rec[0] % 6;
        e.X = float(rec[1] % 80);
        e.Y = float(rec[2] % 60);
        e.KeyCode = rec[3];
        e.WheelDelta = float(int8_t(rec[3]));
        movie->HandleEvent(e);
    }
    movie->Advance(0.1f, 2, true);
    return 0;
}
