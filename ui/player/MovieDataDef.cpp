#include "ui/player/MovieDataDef.h"

#include "ui/player/BoundBitmapFills.h"
#include "ui/player/ButtonDef.h"
#include "ui/player/ShapeDef.h"
#include "ui/player/TextFieldDef.h"
#include "ui/render/image/JPEGExtraData.h"
#include "ui/render/shapes/ShapeData.h"

#include <cstring>

namespace Vantorium::Wqo {

MovieDataDef::LoadTaskData::LoadTaskData(MemoryHeap* heap) : pHeap(heap)
{
    // Built-in empty characters that scripts instantiate.
    Ptr<SpriteDef> sprite = Ptr<SpriteDef>::Adopt(new SpriteDef(1));
    if (sprite) {
        sprite->SetId(kEmptySpriteId);
        sprite->CommitFrame();
        AddResource(kEmptySpriteId, sprite.Get());
    }
    Ptr<TextFieldDef> text = Ptr<TextFieldDef>::Adopt(new TextFieldDef());
    if (text) {
        text->SetId(kEmptyTextFieldId);
        text->InitEmptyTextDef();
        AddResource(kEmptyTextFieldId, text.Get());
    }
    Ptr<ButtonDef> button = Ptr<ButtonDef>::Adopt(new ButtonDef());
    if (button) {
        button->SetId(kEmptyButtonId);
        AddResource(kEmptyButtonId, button.Get());
    }
    Ptr<ShapeDef> shape = Ptr<ShapeDef>::Adopt(new ShapeDef());
    if (shape) {
        shape->SetId(kEmptyShapeId);
        AddResource(kEmptyShapeId, shape.Get());
    }
}

MovieDataDef::LoadTaskData::~LoadTaskData() = default;

bool MovieDataDef::LoadTaskData::AddImportedBitmapFill(uint32_t bindIndex, Render::ComplexFill* fill)
{
    Lock::Locker guard(&ImportedFillLock);
    return ImportedBitmapFills.PushBack(ImportedBitmapFill{bindIndex, Ptr<Render::ComplexFill>(fill)});
}

void MovieDataDef::LoadTaskData::BindImportedBitmapFills(Render::Image* (*imageAt)(void*, uint32_t), void* context,
                                                         BoundBitmapFills* out) const
{
    Lock::Locker guard(&ImportedFillLock);
    for (size_t i = 0; i < ImportedBitmapFills.GetSize(); ++i)
        if (Render::Image* image = imageAt(context, ImportedBitmapFills[i].BindIndex))
            out->Add(ImportedBitmapFills[i].pFill.Get(), image);
    out->Seal();
}

bool MovieDataDef::LoadTaskData::AddResourceHandle(uint32_t id, const ResourceHandle& handle)
{
    Lock::Locker guard(&ResourceLock);
    return Resources.Set(ResourceEntry{id, handle});
}

bool MovieDataDef::LoadTaskData::GetResourceHandle(uint32_t id, ResourceHandle* out) const
{
    Lock::Locker guard(&ResourceLock);
    const ResourceEntry* e = Resources.Find(id);
    if (!e) return false;
    *out = e->Handle;
    return true;
}

Resource* MovieDataDef::LoadTaskData::GetResource(uint32_t id) const
{
    Lock::Locker guard(&ResourceLock);
    const ResourceEntry* e = Resources.Find(id);
    Resource* r = e ? e->Handle.GetResourcePtr() : nullptr;
    if (r) r->AddRef();
    return r;
}

size_t MovieDataDef::LoadTaskData::GetResourceCount() const
{
    Lock::Locker guard(&ResourceLock);
    return Resources.GetSize();
}

bool MovieDataDef::LoadTaskData::ExportEntry::operator==(const String& n) const
{
    return Name.GetSize() == n.GetSize() && std::memcmp(Name.ToCStr(), n.ToCStr(), n.GetSize()) == 0;
}

bool MovieDataDef::LoadTaskData::AddExport(const String& name, uint32_t id)
{
    Lock::Locker guard(&ResourceLock);
    return Exports.Set(ExportEntry{name, id});
}

bool MovieDataDef::LoadTaskData::GetExportId(const String& name, uint32_t* id) const
{
    Lock::Locker guard(&ResourceLock);
    const ExportEntry* e = Exports.Find(name);
    if (!e) return false;
    *id = e->Id;
    return true;
}

bool MovieDataDef::LoadTaskData::AddImport(const ImportInfo& info)
{
    Lock::Locker guard(&ResourceLock);
    return Imports.PushBack(info);
}

bool MovieDataDef::LoadTaskData::RegisterSymbolClass(const String& className, uint32_t id, const ResourceHandle& handle)
{
    Lock::Locker guard(&ResourceLock);
    return SymbolClasses.Set(SymbolClassEntry{id, className, handle});
}

bool MovieDataDef::LoadTaskData::GetSymbolClassName(uint32_t id, String* className) const
{
    Lock::Locker guard(&ResourceLock);
    const SymbolClassEntry* e = SymbolClasses.Find(id);
    if (!e) return false;
    *className = e->ClassName;
    return true;
}

uint32_t MovieDataDef::LoadTaskData::GetSceneFrameCount(size_t i, uint32_t totalFrames) const
{
    const uint32_t first = Scenes[i].FirstFrame;
    const uint32_t end = i + 1 < Scenes.GetSize() ? Scenes[i + 1].FirstFrame : totalFrames;
    return end > first ? end - first : 0;
}

bool MovieDataDef::LoadTaskData::FindSymbolClassId(const String& className, uint32_t* id) const
{
    Lock::Locker guard(&ResourceLock);
    bool found = false;
    SymbolClasses.ForEach([&](const SymbolClassEntry& e) {
        if (found || e.ClassName.GetSize() != className.GetSize()) return;
        if (std::memcmp(e.ClassName.ToCStr(), className.ToCStr(), className.GetSize()) != 0) return;
        *id = e.Id;
        found = true;
    });
    return found;
}

bool MovieDataDef::LoadTaskData::AddFrameScriptBlocks(uint32_t frame, const ArrayData<Ptr<RefCountImpl>>& blocks)
{
    if (blocks.GetSize() == 0) return true;
    Lock::Locker guard(&ResourceLock);
    if (ScriptFrames.GetSize() && ScriptFrames[ScriptFrames.GetSize() - 1].Frame >= frame) return false;
    const size_t start = ScriptBlocks.GetSize();
    for (size_t i = 0; i < blocks.GetSize(); ++i) {
        if (!ScriptBlocks.PushBack(blocks[i])) {
            ScriptBlocks.Resize(start);
            return false;
        }
    }
    if (ScriptFrames.PushBack(FrameBlocks{frame, uint32_t(start), uint32_t(blocks.GetSize())})) return true;
    ScriptBlocks.Resize(start);
    return false;
}

namespace {

// The index of frame's entry in entries sorted by frame, or -1.
template <typename T> int64_t FindFrame(const ArrayData<T>& entries, uint32_t frame)
{
    size_t lo = 0, hi = entries.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (entries[mid].Frame < frame) lo = mid + 1;
        else hi = mid;
    }
    return lo < entries.GetSize() && entries[lo].Frame == frame ? int64_t(lo) : -1;
}

} // namespace

bool MovieDataDef::LoadTaskData::HasFrameScriptBlocks(uint32_t frame) const
{
    Lock::Locker guard(&ResourceLock);
    return FindFrame(ScriptFrames, frame) >= 0;
}

size_t MovieDataDef::LoadTaskData::GetFrameScriptBlocks(uint32_t frame, ArrayData<Ptr<RefCountImpl>>* out) const
{
    out->Resize(0);
    Lock::Locker guard(&ResourceLock);
    const int64_t at = FindFrame(ScriptFrames, frame);
    if (at < 0) return 0;
    const FrameBlocks& f = ScriptFrames[size_t(at)];
    for (uint32_t i = 0; i < f.Count; ++i)
        if (!out->PushBack(ScriptBlocks[f.Start + i])) break;
    return out->GetSize();
}

void MovieDataDef::LoadTaskData::SetJpegTables(Render::JPEG::TablesHeader* tables) { pJpegTables = tables; }

MovieDataDef::MovieDataDef(const String& url, MemoryHeap* heap) : FileURL(url), Data(heap) {}

MovieDataDef::~MovieDataDef() = default;

namespace {

// The key data of a movie file: its path and modify time, counted.
class MovieFileKeyData : public RefCountBase<MovieFileKeyData, 2> {
public:
    MovieFileKeyData(const char* path, int64_t time) : Path(path), ModifyTime(time) {}
    String Path;
    int64_t ModifyTime;
};

class MovieFileKeyInterface : public ResourceKey::KeyInterface {
public:
    void AddRef(void* data) override { static_cast<MovieFileKeyData*>(data)->AddRef(); }
    void Release(void* data) override { static_cast<MovieFileKeyData*>(data)->Release(); }
    ResourceKey::KeyType GetKeyType(void*) const override { return ResourceKey::Key_File; }
    size_t GetHashCode(void* data) const override
    {
        const auto* d = static_cast<MovieFileKeyData*>(data);
        return size_t(String::Hash(d->Path.ToCStr(), d->Path.GetSize(), 5381) ^ uint64_t(d->ModifyTime));
    }
    bool KeyEquals(void* data, const ResourceKey& other) const override
    {
        const auto* a = static_cast<MovieFileKeyData*>(data);
        const auto* b = static_cast<MovieFileKeyData*>(other.GetKeyData());
        return a->ModifyTime == b->ModifyTime && a->Path.GetSize() == b->Path.GetSize() &&
               std::memcmp(a->Path.ToCStr(), b->Path.ToCStr(), a->Path.GetSize()) == 0;
    }
    const char* GetFileURL(void* data) const override { return static_cast<MovieFileKeyData*>(data)->Path.ToCStr(); }
};

MovieFileKeyInterface FileKeyInterface;

} // namespace

ResourceKey MovieDataDef::CreateMovieFileKey(const char* path, int64_t modifyTime)
{
    Ptr<MovieFileKeyData> data = Ptr<MovieFileKeyData>::Adopt(new MovieFileKeyData(path, modifyTime));
    if (!data) return ResourceKey();
    return ResourceKey(&FileKeyInterface, data.Get());
}

ResourceKey MovieDataDef::GetKey() { return CreateMovieFileKey(FileURL.ToCStr(), FileModifyTime); }

} // namespace Vantorium::Wqo
