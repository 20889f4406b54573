#include "ui/script/AS3Support.h"


#include "ui/player/DisplayListTagData.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/MovieMemoryBudget.h"
#include "ui/player/Stream.h"
#include "ui/player/TagLoaderTable.h"
#include "ui/script/AbcDataBuffer.h"
#include "ui/script/DoABCTag.h"
#include "ui/script/ScriptMovieRoot.h"

#include <cstdint>
#include <cstdio>

namespace Vantorium::Wqo {

namespace {

// Reads length bytes of ABC from the tag into a script block of the frame being loaded.
void AddBlock(LoadProcess* p, const TagInfo& tag, String& name, uint32_t flags, uint64_t length)
{
    Stream& in = p->GetStream();
    MovieDataDef::LoadTaskData* data = p->GetLoadData();
    if (length > UINT32_MAX) {
        in.LogError("Can't read completely ABCData at offset %d", int(tag.TagOffset));
        return;
    }
    if (name.GetSize() == 0 && data->DoAbcCount != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(data->DoAbcCount));
        name.InitEmptyOnHeap(data->GetHeap());
        name = text;
    }
    Ptr<AbcDataBuffer> buffer = Ptr<AbcDataBuffer>::Adopt(
        AbcDataBuffer::Create(name, uint32_t(length), uint8_t(flags), p->GetDataDef()->GetFileURL()));
    if (!buffer || p->ReadRawBytes(buffer->GetData(), length) != length) {
        in.LogError("Can't read completely ABCData at offset %d", int(tag.TagOffset));
        return;
    }
    Ptr<DoABCTag> block = Ptr<DoABCTag>::Adopt(new DoABCTag(buffer.Get()));
    if (!block || !p->AddScriptBlock(block.Get())) return;
    p->NextDoAbcIndex();
}

} // namespace

AS3Support::AS3Support(TagLoaderTable* table) : ScriptSupport(StateBag::State_AS3Support)
{
    TagLoaderTable& target = table ? *table : TagLoaderTable::GetDefault();
    target.Register(76, SymbolClassLoader);
    target.Register(72, PlainDoABCLoader);
    target.Register(82, DoABCLoader);
}

MovieHeapContext::HeapParams AS3Support::HeapParamsOf(const MovieMemoryParams& params)
{
    // Counts past the signed range cannot be meant: they pick the default as all ones do.
    auto word = [](uint32_t v) { return v > uint32_t(INT32_MAX) ? int32_t(-1) : int32_t(v); };
    MovieHeapContext::HeapParams p;
    p.Desc = params.Desc;
    // The script heap grows no further than the movie's memory budget.
    const uint64_t budget = params.MemoryBudget != 0 ? params.MemoryBudget : MovieMemoryBudget::GetDefaultLimit();
    if (p.Desc.FootprintLimit == 0 || p.Desc.FootprintLimit > budget) p.Desc.FootprintLimit = budget;
    p.GrowthFactor = params.HeapLimitMultiplier;
    p.RootThreshold = word(params.MaxCollectionRoots);
    p.CollectInterval = word(params.FramesBetweenCollections);
    p.InitialHeapLimit = word(params.InitialHeapLimit);
    p.PassPeriodA = word(params.PassPeriodA);
    p.PassPeriodB = word(params.PassPeriodB);
    p.PassPeriodC = word(params.PassPeriodC);
    return p;
}

MovieImpl* AS3Support::CreateMovieInstance(MovieDefImpl* def, const MovieMemoryParams& params, const char* heapName)
{
    Ptr<MovieHeapContext> context =
        Ptr<MovieHeapContext>::Adopt(CreateMovieHeap(heapName, HeapParamsOf(params), false));
    return context ? CreateMovie(context.Get(), def) : nullptr;
}

DisplayListTagData* AS3Support::AllocPlaceObject2Tag(LoadProcess* p, uint32_t dataLength, uint32_t)
{
    return p ? DisplayListTagData::Make(p->GetLoadData(), 26, dataLength) : nullptr;
}

DisplayListTagData* AS3Support::AllocPlaceObject3Tag(LoadProcess* p, uint32_t dataLength)
{
    return p ? DisplayListTagData::Make(p->GetLoadData(), 70, dataLength) : nullptr;
}

// Character id and depth.
DisplayListTagData* AS3Support::AllocRemoveObjectTag(LoadProcess* p)
{
    return p ? DisplayListTagData::Make(p->GetLoadData(), 5, 4) : nullptr;
}

// Depth alone.
DisplayListTagData* AS3Support::AllocRemoveObject2Tag(LoadProcess* p)
{
    return p ? DisplayListTagData::Make(p->GetLoadData(), 28, 2) : nullptr;
}

MovieImpl* AS3Support::CreateMovie(MovieHeapContext* context, MovieDefImpl* def)
{
    if (!context) return nullptr;
    MovieImpl* movie = new MovieImpl(def);
    if (!movie) return nullptr;
    // The root attaches itself to the movie, which keeps it.
    Ptr<ScriptMovieRoot> root = Ptr<ScriptMovieRoot>::Adopt(new ScriptMovieRoot(context, movie, this));
    if (!root) {
        movie->Release();
        return nullptr;
    }
    root->SetScriptTimeLimit(ScriptTimeLimit);
    return movie;
}

MovieHeapContext* AS3Support::CreateMovieHeap(const char* heapName, const MovieHeapContext::HeapParams& params,
                                              bool debugHeap)
{
    return MovieHeapContext::Create(heapName, params, debugHeap);
}

void AS3Support::SymbolClassLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    MovieDataDef::LoadTaskData* data = p->GetLoadData();
    const uint32_t count = in.ReadU16();
    // Records stop at the tag's end whatever the count says: each needs an id and a name's end.
    for (uint32_t i = 0; i < count && in.BytesLeftInTag() >= 3; ++i) {
        const uint32_t id = in.ReadU16();
        String name;
        p->ReadString(&name);
        ResourceHandle handle;
        if (id != 0 && !data->GetResourceHandle(id, &handle)) {
            in.LogError("SymbolClassLoader can't find Resource with id = %d, name = '%s'", int(id), name.ToCStr());
            continue;
        }
        data->RegisterSymbolClass(name, id, handle);
    }
}

void AS3Support::DoABCLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const uint64_t tagEnd = tag.DataOffset + tag.DataLength;
    bool complete = in.BytesLeftInTag() >= 4;
    const uint32_t flags = complete ? in.ReadU32() : 0;
    String name;
    const uint64_t nameStart = in.Tell();
    if (complete) p->ReadString(&name);
    // A name without its terminator ran into the tag's end: there are no ABC bytes to take.
    if (complete && in.Tell() - nameStart != uint64_t(name.GetSize()) + 1) complete = false;
    const uint64_t length = complete && in.Tell() <= tagEnd ? tagEnd - in.Tell() : 0;
    if (!complete || length > UINT32_MAX) {
        in.LogError("Can't read completely ABCData at offset %d", int(tag.TagOffset));
        return;
    }
    AddBlock(p, tag, name, flags, length);
}

// The first form of the tag (code 72) is the ABC bytes alone: no flags, no name.
void AS3Support::PlainDoABCLoader(LoadProcess* p, const TagInfo& tag)
{
    String name;
    name.InitEmptyOnHeap(p->GetLoadData()->GetHeap());
    AddBlock(p, tag, name, 0, p->GetStream().BytesLeftInTag());
}

} // namespace Vantorium::Wqo
