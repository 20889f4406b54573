#include "ui/player/LoadProcess.h"

#include "ui/kernel/Log.h"
#include "ui/player/ConstShapeWithStyles.h"
#include "ui/player/ImageResource.h"
#include "ui/player/LoadStates.h"
#include "ui/player/MovieMemoryBudget.h"
#include "ui/player/TagLoaderTable.h"

#include <cstdio>

namespace Vantorium::Wqo {

namespace {

// The tags a sprite's own timeline may hold: frame control and display-list tags. Other
// definitions inside a sprite are passed over, as players have always done; a DefineSprite reaches
// its loader only to be refused with a message.
bool IsSpriteTimelineTag(uint32_t code)
{
    static constexpr uint32_t kCodes[] = {0, 1, 4, 5, 12, 15, 18, 19, 26, 28, 39, 43, 45, 70};
    for (uint32_t c : kCodes)
        if (c == code) return true;
    return false;
}

} // namespace

LoadProcess::LoadProcess(MovieDataDef* data, Stream* stream, LoadStates* states, const TagLoaderTable* table)
    : pData(data), pStream(stream), pStates(states), pTable(table ? table : &TagLoaderTable::GetDefault())
{
}

LoadProcess::~LoadProcess() = default;

bool LoadProcess::ChargeMemory(uint64_t bytes, const char* what)
{
    MovieMemoryBudget* budget = pStates ? pStates->GetMemoryBudget() : nullptr;
    if (!budget || budget->Charge(bytes)) return true;
    Stream& in = GetStream();
    in.LogError("%s in file %s needs %llu bytes, past the movie memory budget of %llu bytes", what,
                in.GetFileName().ToCStr(), (unsigned long long)bytes, (unsigned long long)budget->GetLimit());
    return false;
}

ZlibSupport* LoadProcess::GetZlibSupport() const { return pStates ? pStates->GetZlibSupport() : nullptr; }

ImageFileHandlerRegistry* LoadProcess::GetImageRegistry() const
{
    return pStates ? pStates->GetImageRegistry() : nullptr;
}

void LoadProcess::ReadString(String* out)
{
    out->InitEmptyOnHeap(GetLoadData()->GetHeap());
    GetStream().ReadString(out);
}

void LoadProcess::Fail(const char* reason)
{
    if (!Failed) pStream->LogError("Loader can't read '%s': %s", pStream->GetFileName().ToCStr(), reason);
    Failed = true;
}

bool LoadProcess::Run()
{
    SpriteDef* timeline = GetLoadData()->GetTimeline();
    if (!timeline) return false;
    const bool ok = ReadTimeline(timeline);
    return ok && !Failed;
}

bool LoadProcess::ReadTimeline(SpriteDef* timeline)
{
    Stream& in = *pStream;
    SpriteDef* const outer = pTimeline;
    pTimeline = timeline;
    const bool nested = timeline != GetLoadData()->GetTimeline();
    if (nested) ++TimelineDepth;
    for (;;) {
        if (in.BytesLeftInTag() == 0) break; // the bytes ended without an End tag
        TagInfo tag;
        if (!in.OpenTag(&tag)) {
            char reason[160];
            snprintf(reason, sizeof reason, "tag %u at offset %llu runs past the end of its %s", tag.TagCode,
                     (unsigned long long)(tag.TagOffset + 8), nested ? "sprite" : "file");
            Fail(reason);
            break;
        }
        if (tag.TagCode == 0) {
            in.CloseTag();
            break;
        }
        if (!nested || IsSpriteTimelineTag(tag.TagCode)) {
            if (TagLoaderFn loader = pTable->Get(tag.TagCode)) loader(this, tag);
        }
        in.CloseTag();
        if (Failed) break;
        if (!nested) pData->SetBytesLoaded(in.Tell() + 8);
    }
    // A file that ends before its first ShowFrame still has that one frame, and its script blocks
    // run there.
    if (!nested && timeline->GetLoadingFrame() == 0 && FrameScriptBlocks.GetSize()) {
        if (timeline->GetFrameCount() > 0) GetLoadData()->AddFrameScriptBlocks(0, FrameScriptBlocks);
        FrameScriptBlocks.Resize(0);
    }
    if (!nested) BindPendingBitmapFills();
    timeline->FinishLoading();
    if (!nested) pData->SetBytesLoaded(in.Tell() + 8);
    if (nested) --TimelineDepth;
    pTimeline = outer;
    return !Failed;
}

void LoadProcess::AddExecuteTag(const TagInfo& tag)
{
    if (pTimeline) pTimeline->AddExecuteTag(ExecuteTag{tag.TagCode, tag.DataOffset, tag.DataLength});
}

bool LoadProcess::AddScriptBlock(RefCountImpl* block)
{
    if (!block || TimelineDepth != 0) return false;
    return FrameScriptBlocks.PushBack(Ptr<RefCountImpl>(block));
}

void LoadProcess::CommitFrame()
{
    if (!pTimeline) return;
    const uint32_t frame = pTimeline->GetLoadingFrame();
    // The blocks are in place before the frame counts as loaded.
    if (TimelineDepth == 0 && FrameScriptBlocks.GetSize()) {
        if (frame < pTimeline->GetFrameCount()) GetLoadData()->AddFrameScriptBlocks(frame, FrameScriptBlocks);
        FrameScriptBlocks.Resize(0);
    }
    pTimeline->CommitFrame();
}

LoadProcess::FillBinding LoadProcess::BindBitmapFill(Render::ComplexFill* fill, uint32_t* bindIndex)
{
    uint32_t id = 0;
    if (fill->pImage || !ConstShapeNoStyles::GetBitmapFillId(*fill, &id)) return Fill_Done;
    ResourceHandle handle;
    if (!GetLoadData()->GetResourceHandle(id, &handle)) return Fill_NotDefined;
    if (handle.IsIndex()) {
        *bindIndex = handle.GetBindIndex();
        return Fill_Imported;
    }
    Resource* resource = handle.GetResourcePtr();
    if (resource && Resource::IsImageType(resource->GetResourceTypeCode()))
        fill->pImage = static_cast<ImageResource*>(resource)->GetImage();
    return Fill_Done;
}

void LoadProcess::BindBitmapFills(ConstShapeWithStyles* shape)
{
    if (!shape) return;
    shape->ForEachComplexFill([&](Render::ComplexFill* fill) {
        uint32_t index = 0;
        switch (BindBitmapFill(fill, &index)) {
        case Fill_Done: break;
        case Fill_NotDefined: PendingBitmapFills.PushBack(Ptr<Render::ComplexFill>(fill)); break;
        case Fill_Imported: GetLoadData()->AddImportedBitmapFill(index, fill); break;
        }
    });
}

void LoadProcess::BindPendingBitmapFills()
{
    // Once, at the end of the load: the movie data goes to no player before then, so no shown
    // fill changes, and each fill is looked at twice at most however many frames the file has.
    for (size_t i = 0; i < PendingBitmapFills.GetSize(); ++i) {
        Render::ComplexFill* fill = PendingBitmapFills[i].Get();
        uint32_t index = 0;
        if (BindBitmapFill(fill, &index) == Fill_Imported) GetLoadData()->AddImportedBitmapFill(index, fill);
    }
    PendingBitmapFills.Clear();
}

} // namespace Vantorium::Wqo
