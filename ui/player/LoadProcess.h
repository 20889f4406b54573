// LoadProcess: the reading of one movie's tag stream into its movie data. It runs the tag loop of
// the movie's timeline and, through the DefineSprite loader, of each sprite's (one level: a
// sprite inside a sprite is refused), hands every tag to its loader from the tag-loader table and
// skips the others by their length. A tag whose length runs past its container fails the load.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/Stream.h"

#include <cstdint>

namespace Vantorium {
class Log;
namespace Render {
class ComplexFill;
}
} // namespace Vantorium

namespace Vantorium::Wqo {

class ConstShapeWithStyles;
class ImageFileHandlerRegistry;
class LoadStates;
class TagLoaderTable;
class ZlibSupport;

class LoadProcess {
public:
    LoadProcess(MovieDataDef* data, Stream* stream, LoadStates* states, const TagLoaderTable* table = nullptr);
    ~LoadProcess();
    LoadProcess(const LoadProcess&) = delete;
    LoadProcess& operator=(const LoadProcess&) = delete;

    // Reads the movie's tags up to the End tag (or the bytes' end). False when the stream is
    // broken; the reason is logged.
    bool Run();
    // The tag loop of a timeline; used by Run and by the DefineSprite loader.
    bool ReadTimeline(SpriteDef* timeline);

    Stream& GetStream() { return pAltStream ? *pAltStream : *pStream; }
    void SetAltStream(Stream* stream) { pAltStream = stream; }
    MovieDataDef* GetDataDef() const { return pData; }
    MovieDataDef::LoadTaskData* GetLoadData() const { return &pData->GetLoadData(); }
    // Non-zero while the tags of a DefineSprite are read.
    uint32_t GetTimelineIndex() const { return TimelineDepth; }
    SpriteDef* GetTimeline() const { return pTimeline; }
    LoadStates* GetLoadStates() const { return pStates; }
    Log* GetLog() const { return pStream->GetLog(); }
    ZlibSupport* GetZlibSupport() const;
    ImageFileHandlerRegistry* GetImageRegistry() const;
    // Counts bytes the load is about to allocate for what a tag states against the load's memory
    // budget; false, with "<what> in file <name> needs N bytes, past the movie memory budget of M
    // bytes" logged, when they do not fit.
    bool ChargeMemory(uint64_t bytes, const char* what);

    // Raw bytes of the current tag; the count read.
    uint64_t ReadRawBytes(void* out, uint64_t count) { return GetStream().ReadBytes(out, count); }
    uint64_t GetTagEndPosition() { return GetStream().GetTagEndPosition(); }
    // A string of the current tag bound to the load data's heap.
    void ReadString(String* out);

    // The frame's display-list tags.
    void AddExecuteTag(const TagInfo& tag);
    // A script block of the movie's frame being loaded (ignored inside a sprite); the frame's
    // blocks go to the movie data when the frame ends.
    bool AddScriptBlock(RefCountImpl* block);
    // Counts the DoABC blocks met, for naming them.
    uint32_t NextDoAbcIndex() { return GetLoadData()->DoAbcCount++; }
    // Called by the ShowFrame loader.
    void CommitFrame();
    // Gives the bitmap fills of a shape just read the images their character ids name. A fill
    // whose bitmap is not defined yet (the file may define it in any later frame) is tried again
    // when the load ends; one naming an import waits in the load data for the first binding of
    // the imports. A fill naming a character that is no image stays empty.
    void BindBitmapFills(ConstShapeWithStyles* shape);

    // Errors that end the load.
    void Fail(const char* reason);
    bool HasFailed() const { return Failed; }

private:
    enum FillBinding { Fill_Done, Fill_NotDefined, Fill_Imported };
    // Fill_Imported gives the binding slot of the import the fill's bitmap id names.
    FillBinding BindBitmapFill(Render::ComplexFill* fill, uint32_t* bindIndex);
    void BindPendingBitmapFills();

    MovieDataDef* pData;
    Stream* pStream;
    Stream* pAltStream = nullptr;
    LoadStates* pStates;
    const TagLoaderTable* pTable;
    SpriteDef* pTimeline = nullptr;
    ArrayData<Ptr<RefCountImpl>> FrameScriptBlocks;
    ArrayData<Ptr<Render::ComplexFill>> PendingBitmapFills;
    uint32_t TimelineDepth = 0;
    bool Failed = false;
};

} // namespace Vantorium::Wqo
