// MovieDataDef: what one movie file holds once read: the header, the movie's bytes (frames keep
// their display-list tags as positions in them) and the load data with the characters, images,
// exports and imports. A movie data is shared by every bound definition of the same file.
// LoadTaskData's resource table is read under its lock, so a movie may be played while another
// thread still loads it.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HashSet.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/String.h"
#include "ui/player/ImageResource.h"
#include "ui/player/PageArena.h"
#include "ui/player/Resource.h"
#include "ui/player/ResourceHandle.h"
#include "ui/player/SpriteDef.h"
#include "ui/render/core/RectF.h"

#include <atomic>
#include <cstdint>

namespace Vantorium::Render {
class ComplexFill;
namespace JPEG {
class TablesHeader;
}
} // namespace Vantorium::Render

namespace Vantorium::Wqo {

class BoundBitmapFills;

struct MovieHeaderInfo {
    uint32_t Signature = 0; // 'F','C' or 'Z' in the low byte
    uint32_t Version = 0;
    uint32_t FileLength = 0; // as declared: the uncompressed size
    Render::RectF FrameRect;
    float FrameRate = 0;
    uint32_t FrameCount = 0;
};

class MovieDataDef : public Resource {
public:
    enum LoadState : uint32_t { LS_Uninitialized = 0, LS_Loading = 1, LS_LoadFinished = 2, LS_LoadCanceled = 3, LS_LoadError = 4 };
    enum FileAttributes : uint32_t { FileAttr_UseNetwork = 0x10, FileAttr_AS3 = 0x08 };
    static constexpr uint32_t kEmptySpriteId = 0x10001, kEmptyTextFieldId = 0x10002, kEmptyButtonId = 0x10003,
                              kEmptyShapeId = 0x10004;

    struct ImportInfo {
        String SourceUrl;    // as the movie names it
        String ResolvedPath; // inside the movie's folder; empty when refused
        String SymbolName;
        uint32_t CharacterId;
        uint32_t BindIndex;
    };

    class LoadTaskData {
    public:
        explicit LoadTaskData(MemoryHeap* heap);
        ~LoadTaskData();

        MemoryHeap* GetHeap() const { return pHeap; }
        PageArena& GetArena() { return Arena; }
        // Load-time memory that lives as long as the movie data (bump allocation, a page of its
        // own for large blocks); null when no page can be had.
        void* AllocTagMemory(uint32_t size) { return Arena.Alloc(size); }
        // Takes its own reference. False when the table cannot grow.
        bool AddResource(uint32_t id, Resource* resource) { return AddResourceHandle(id, ResourceHandle(resource)); }
        bool AddResourceHandle(uint32_t id, const ResourceHandle& handle);
        bool GetResourceHandle(uint32_t id, ResourceHandle* out) const;
        // The resource of a pointer handle with a reference, or null.
        Resource* GetResource(uint32_t id) const;
        size_t GetResourceCount() const;
        template <typename F> void VisitResources(F&& visit) const
        {
            Lock::Locker guard(&ResourceLock);
            Resources.ForEach([&](const ResourceEntry& e) { visit(e.Id, e.Handle); });
        }

        bool AddExport(const String& name, uint32_t id);
        bool GetExportId(const String& name, uint32_t* id) const;
        size_t GetExportCount() const { return Exports.GetSize(); }
        bool AddImport(const ImportInfo& info);
        size_t GetImportCount() const { return Imports.GetSize(); }
        const ImportInfo& GetImport(size_t i) const { return Imports[i]; }
        // Bitmap fills of the movie's shapes whose bitmap id names an import. The fills stay as
        // read: each binding of the imports gives its own copies the images of its slots
        // (imageAt: the image of a slot, or null), so no binding changes what another draws.
        bool AddImportedBitmapFill(uint32_t bindIndex, Render::ComplexFill* fill);
        void BindImportedBitmapFills(Render::Image* (*imageAt)(void* context, uint32_t bindIndex), void* context,
                                     BoundBitmapFills* out) const;

        // The script class a character id is bound to (SymbolClass); replaces an earlier binding.
        bool RegisterSymbolClass(const String& className, uint32_t id, const ResourceHandle& handle);
        bool GetSymbolClassName(uint32_t id, String* className) const;
        // The character id a class name is bound to (exact text); false when none is.
        bool FindSymbolClassId(const String& className, uint32_t* id) const;
        size_t GetSymbolClassCount() const { return SymbolClasses.GetSize(); }

        // The main timeline's scenes and their frame labels (absolute 0-based frames), in file
        // order; a scene's frames run to the next scene's first frame or the end of the movie.
        struct SceneRecord {
            String Name;
            uint32_t FirstFrame;
        };
        struct SceneLabel {
            String Name;
            uint32_t Frame;
        };
        bool AddScene(const SceneRecord& scene) { return Scenes.PushBack(scene); }
        bool AddSceneLabel(const SceneLabel& label) { return SceneLabels.PushBack(label); }
        size_t GetSceneCount() const { return Scenes.GetSize(); }
        const SceneRecord& GetScene(size_t i) const { return Scenes[i]; }
        // The scene's frame count in a timeline of totalFrames frames.
        uint32_t GetSceneFrameCount(size_t i, uint32_t totalFrames) const;
        size_t GetSceneLabelCount() const { return SceneLabels.GetSize(); }
        const SceneLabel& GetSceneLabel(size_t i) const { return SceneLabels[i]; }

        // Script blocks of a frame of the movie's timeline, in file order (the script support
        // makes them; they run before the frame's display-list tags). Frames are added in order.
        bool AddFrameScriptBlocks(uint32_t frame, const ArrayData<Ptr<RefCountImpl>>& blocks);
        bool HasFrameScriptBlocks(uint32_t frame) const;
        // The frame's blocks, each with a reference added to out (emptied first).
        size_t GetFrameScriptBlocks(uint32_t frame, ArrayData<Ptr<RefCountImpl>>* out) const;

        void SetJpegTables(Render::JPEG::TablesHeader* tables);
        Render::JPEG::TablesHeader* GetJpegTables() const { return pJpegTables.Get(); }

        SpriteDef* GetTimeline() const { return pTimeline.Get(); }
        void SetTimeline(SpriteDef* timeline) { pTimeline = timeline; }

        uint32_t FileAttributes = 0;
        uint32_t BackgroundColor = 0xFFFFFFFF;
        uint32_t DoAbcCount = 0;

    private:
        struct ResourceEntry {
            uint32_t Id;
            ResourceHandle Handle;
            bool operator==(const ResourceEntry& o) const { return Id == o.Id; }
            bool operator==(uint32_t id) const { return Id == id; }
        };
        struct IdHash {
            uint64_t operator()(uint32_t id) const { return uint64_t(id) * 0x9E3779B97F4A7C15ull >> 17; }
            uint64_t operator()(const ResourceEntry& e) const { return (*this)(e.Id); }
        };
        struct ExportEntry {
            String Name;
            uint32_t Id;
            bool operator==(const ExportEntry& o) const { return *this == o.Name; }
            bool operator==(const String& n) const;
        };
        struct NameHash {
            uint64_t operator()(const String& n) const { return String::Hash(n.ToCStr(), n.GetSize(), 5381); }
            uint64_t operator()(const ExportEntry& e) const { return (*this)(e.Name); }
        };

        struct SymbolClassEntry {
            uint32_t Id;
            String ClassName;
            ResourceHandle Handle;
            bool operator==(const SymbolClassEntry& o) const { return Id == o.Id; }
            bool operator==(uint32_t id) const { return Id == id; }
        };
        struct SymbolHash {
            uint64_t operator()(uint32_t id) const { return IdHash()(id); }
            uint64_t operator()(const SymbolClassEntry& e) const { return IdHash()(e.Id); }
        };

        struct FrameBlocks {
            uint32_t Frame, Start, Count;
        };

        MemoryHeap* pHeap;
        mutable Lock ResourceLock;
        ArrayData<Ptr<RefCountImpl>> ScriptBlocks;
        ArrayData<FrameBlocks> ScriptFrames;
        HashSet<SymbolClassEntry, SymbolHash> SymbolClasses;
        ArrayData<SceneRecord> Scenes;
        ArrayData<SceneLabel> SceneLabels;
        HashSet<ResourceEntry, IdHash> Resources;
        HashSet<ExportEntry, NameHash> Exports;
        ArrayData<ImportInfo> Imports;
        struct ImportedBitmapFill {
            uint32_t BindIndex;
            Ptr<Render::ComplexFill> pFill;
        };
        mutable Lock ImportedFillLock;
        ArrayData<ImportedBitmapFill> ImportedBitmapFills;
        PageArena Arena{8192};
        Ptr<SpriteDef> pTimeline;
        Ptr<Render::JPEG::TablesHeader> pJpegTables;
    };

    MovieDataDef(const String& url, MemoryHeap* heap);
    ~MovieDataDef() override;

    uint32_t GetResourceTypeCode() const override { return RT_MovieData; }
    ResourceKey GetKey() override;

    const String& GetFileURL() const { return FileURL; }
    LoadTaskData& GetLoadData() { return Data; }
    const LoadTaskData& GetLoadData() const { return Data; }
    MemoryHeap* GetHeap() const { return Data.GetHeap(); }
    const MovieHeaderInfo& GetHeader() const { return Header; }
    MovieHeaderInfo& GetHeaderForLoad() { return Header; }
    // The movie's bytes after the 8-byte file header, uncompressed.
    ArrayData<uint8_t>& GetBytes() { return Bytes; }
    const ArrayData<uint8_t>& GetBytes() const { return Bytes; }

    uint32_t GetVersion() const { return Header.Version; }
    float GetFrameRate() const { return Header.FrameRate; }
    uint32_t GetFrameCount() const { return Data.GetTimeline() ? Data.GetTimeline()->GetFrameCount() : 0; }
    uint32_t GetLoadingFrame() const { return Data.GetTimeline() ? Data.GetTimeline()->GetLoadedFrames() : 0; }
    uint32_t GetFileAttributes() const { return Data.FileAttributes; }

    uint32_t GetLoadState() const { return State.load(std::memory_order_acquire); }
    void SetLoadState(uint32_t state) { State.store(state, std::memory_order_release); }
    uint64_t GetBytesLoaded() const { return BytesLoaded.load(std::memory_order_acquire); }
    void SetBytesLoaded(uint64_t n) { BytesLoaded.store(n, std::memory_order_release); }

    // The key movies are shared by in a resource library: the file's path and its modify time.
    static ResourceKey CreateMovieFileKey(const char* path, int64_t modifyTime);

    int64_t FileModifyTime = 0;

    // An image file loaded by URL makes a definition of its own: the image and no timeline.
    bool IsImage() const { return pImage.Get() != nullptr; }
    ImageResource* GetImageResource() const { return pImage.Get(); }
    void SetImageResource(ImageResource* image) { pImage = image; }

private:
    Ptr<ImageResource> pImage;
    String FileURL;
    MovieHeaderInfo Header;
    ArrayData<uint8_t> Bytes;
    LoadTaskData Data;
    std::atomic<uint32_t> State{LS_Uninitialized};
    std::atomic<uint64_t> BytesLoaded{0};
};

} // namespace Vantorium::Wqo
