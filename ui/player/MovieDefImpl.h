// MovieDefImpl: a movie definition bound for playing: the shared movie data, the binding table
// that imports fill (one slot per import, in import order) and the definition's own states (a
// copy of its loader's when it was made). The binding table is filled by the bind step that
// resolves imports; until then an import's slot holds nothing.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/Lock.h"
#include "ui/player/BoundBitmapFills.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDef.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/player/StateBag.h"

#include <atomic>

namespace Vantorium::Render {
class ThreadCommandQueue;
}

namespace Vantorium::Wqo {

class CharacterDef;
class FontResource;
struct ResourceSearchInfo;
class MovieImpl;

struct ResourceBindData {
    Ptr<Resource> pResource;
    MovieDef* pBinding = nullptr; // the definition the resource came from (not counted)
};

class MovieDefImpl : public MovieDef {
public:
    enum ResourceKind : uint32_t { Kind_Movie = 1, Kind_Image = 2 };

    // The definition's states start as a copy of those of the bag given (its loader's).
    MovieDefImpl(MovieDataDef* data, const StateBag* loaderStates = nullptr);
    ~MovieDefImpl() override;

    // -1 for an image definition.
    int GetVersion() const override { return pData->IsImage() ? -1 : int(pData->GetVersion()); }
    float GetFrameRate() const override { return pData->GetFrameRate(); }
    float GetWidth() const override;
    float GetHeight() const override;
    uint32_t GetFrameCount() const override { return pData->GetFrameCount(); }
    uint32_t GetLoadingFrame() const override { return pData->GetLoadingFrame(); }
    const char* GetFileURL() const override { return pData->GetFileURL().ToCStr(); }
    const String& GetFileUrl() const { return pData->GetFileURL(); }
    uint32_t GetLoadingState() const override;
    void VisitResources(ResourceVisitor* visitor, uint32_t mask, void* context = nullptr) override;

    uint32_t GetResourceKind() const { return pData->IsImage() ? Kind_Image : Kind_Movie; }
    // The image of an image definition, or null.
    ImageResource* GetImageResource() const { return pData->GetImageResource(); }
    uint32_t GetFileAttributes() const { return pData->GetFileAttributes(); }
    uint64_t GetBytesLoaded() const { return pData->GetBytesLoaded(); }
    uint64_t GetFileBytes() const { return pData->GetHeader().FileLength; }
    MovieDataDef* GetDataDef() const { return pData.Get(); }
    SpriteDef* GetTimeline() const { return pData->GetLoadData().GetTimeline(); }
    StateBag& GetStateBag() { return States; }

    // The script class bound to a character id.
    bool GetScriptClassName(uint32_t characterId, String* className) const;
    // The state type of the script support this movie asks for: 36 for script-version-3 movies,
    // else 35.
    uint32_t GetScriptSupportStateType() const;
    RefCountImpl* GetScriptSupportAddRef() const { return States.GetStateAddRef(GetScriptSupportStateType()); }

    // The resource of a character id with a reference (an import gives its bound resource), or
    // null.
    Resource* GetResource(uint32_t characterId) const;
    CharacterDef* GetCharacterDef(uint32_t characterId) const;
    // The resource an export name stands for, with a reference, or null.
    Resource* GetExportedResource(const String& name) const;
    // The bound resource of an import slot with a reference, and the definition it came from.
    Resource* GetResourceAtBindIndex(uint32_t index, MovieDef** binding = nullptr) const;
    bool SetBindData(uint32_t index, Resource* resource, MovieDef* binding);
    // Keeps a movie this one imports from alive as long as this one.
    bool AddImportSource(MovieDefImpl* source);
    size_t GetBindCount() const { return Bindings.GetSize(); }
    bool IsBindingFrozen() const { return Frozen; }
    void FreezeBinding();
    // The images this binding gives the movie's bitmap fills that name its imports; set once,
    // before the binding is frozen. Null when it gives none.
    void SetBoundBitmapFills(BoundBitmapFills* fills) { pBoundFills = fills; }
    BoundBitmapFills* GetBoundBitmapFills() const { return pBoundFills.Get(); }
    // A new movie playing this definition at level 0, with a reference; with initFirstFrame its
    // first frame is shown (an advance by 0). The movie gets a heap of its own made from the
    // memory parameters ("MovieView \"<file>\""), the action-control flags and the render queue
    // (null: none). Null when the definition has no timeline or the heap cannot be made.
    MovieImpl* CreateInstance(const MovieMemoryParams& params, bool initFirstFrame = true, uint32_t actionFlags = 0,
                              Render::ThreadCommandQueue* queue = nullptr);
    MovieImpl* CreateInstance(bool initFirstFrame = true) { return CreateInstance(MovieMemoryParams::Defaults(), initFirstFrame); }
    // Ids of the glyph textures made for this definition's fonts.
    uint32_t* GetNextTextureIdCounter() { return &NextTextureId; }

    // The font of a name (any letter case) and style: the definition's own fonts, then its
    // imports, its exports and the fonts of the movies it imports from. With a reference, or null;
    // info, when given, says where (or how) it was found.
    FontResource* GetFontResource(const char* name, uint32_t flags, ResourceSearchInfo* info = nullptr) const;
    // Whether a font of the given flags answers a request of these flags: bold and italic alike,
    // a device request met by a device font, a code page request by that code page.
    static bool FontFlagsMatch(uint32_t fontFlags, uint32_t requestFlags);

private:
    Ptr<MovieDataDef> pData;
    StateBag States;
    mutable Lock BindLock;
    ArrayData<ResourceBindData> Bindings;
    ArrayData<Ptr<MovieDefImpl>> ImportSources;
    Ptr<BoundBitmapFills> pBoundFills;
    std::atomic<bool> Frozen{false};
    uint32_t NextTextureId = 0;
};

} // namespace Vantorium::Wqo
