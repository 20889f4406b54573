#include "ui/player/DefaultTagLoaders.h"

#include "ui/kernel/Log.h"
#include "ui/player/ButtonDef.h"
#include "ui/player/DataResource.h"
#include "ui/player/ImageTagLoader.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/LoadStates.h"
#include "ui/player/MorphShapeDef.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/Stream.h"
#include "ui/player/ShapeDef.h"
#include "ui/player/TagLoaderTable.h"

#include <vector>

namespace Vantorium::Wqo {

namespace {

void ShowFrameLoader(LoadProcess* p, const TagInfo&) { p->CommitFrame(); }

void DisplayListLoader(LoadProcess* p, const TagInfo& tag) { p->AddExecuteTag(tag); }

void FrameLabelLoader(LoadProcess* p, const TagInfo&)
{
    String label;
    p->ReadString(&label);
    if (SpriteDef* timeline = p->GetTimeline()) timeline->AddFrameName(label, p->GetLog());
}

// The main timeline's scenes (offset, name) and frame labels (frame, name); counts are bounded by
// the bytes the tag holds, since every record takes at least two.
void SceneAndFrameLabelLoader(LoadProcess* p, const TagInfo&)
{
    if (p->GetTimelineIndex() != 0) return;
    Stream& in = p->GetStream();
    MovieDataDef::LoadTaskData* data = p->GetLoadData();
    const uint32_t scenes = in.ReadEncodedU32();
    for (uint32_t i = 0; i < scenes && in.BytesLeftInTag() >= 2; ++i) {
        MovieDataDef::LoadTaskData::SceneRecord scene;
        scene.FirstFrame = in.ReadEncodedU32();
        p->ReadString(&scene.Name);
        // Scenes start where the one before ends or later.
        if (data->GetSceneCount() && scene.FirstFrame < data->GetScene(data->GetSceneCount() - 1).FirstFrame) continue;
        if (!data->AddScene(scene)) return;
    }
    const uint32_t labels = in.ReadEncodedU32();
    for (uint32_t i = 0; i < labels && in.BytesLeftInTag() >= 2; ++i) {
        MovieDataDef::LoadTaskData::SceneLabel label;
        label.Frame = in.ReadEncodedU32();
        p->ReadString(&label.Name);
        if (!data->AddSceneLabel(label)) return;
    }
}

void SetBackgroundColorLoader(LoadProcess* p, const TagInfo& tag)
{
    if (p->GetTimelineIndex() == 0) p->GetLoadData()->BackgroundColor = p->GetStream().ReadRgb();
    p->AddExecuteTag(tag);
}

void FileAttributesLoader(LoadProcess* p, const TagInfo&)
{
    const uint32_t raw = p->GetStream().ReadU32();
    // The word this player keeps: 0x08 script version 3, 0x10 use network.
    uint32_t attributes = 0;
    if (raw & 0x08) attributes |= MovieDataDef::FileAttr_AS3;
    if (raw & 0x01) attributes |= MovieDataDef::FileAttr_UseNetwork;
    p->GetLoadData()->FileAttributes = attributes;
}

void DefineShapeLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    Ptr<ShapeDef> def = Ptr<ShapeDef>::Adopt(new ShapeDef());
    if (!def || !def->GetShape()) return;
    def->SetId(id);
    def->TagKind = tag.TagCode;
    in.ReadRect(&def->Bounds);
    def->EdgeBounds = def->Bounds;
    if (tag.TagCode == 83) {
        in.ReadRect(&def->EdgeBounds);
        def->ShapeFlags = in.ReadU8();
        def->GetShape()->SetNonZeroFill((def->ShapeFlags & 0x04) != 0);
    }
    // A broken shape is logged and kept empty: the movie still plays.
    def->GetShape()->ReadShape(in, p->GetLoadData()->GetArena(), tag.TagCode);
    p->BindBitmapFills(def->GetShape());
    p->GetLoadData()->AddResource(id, def.Get());
}

void DefineMorphShapeLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    Ptr<MorphShapeDef> def = Ptr<MorphShapeDef>::Adopt(new MorphShapeDef());
    if (!def || !def->IsValid()) return;
    def->SetId(id);
    // A broken morph is logged and kept empty: the movie still plays.
    def->Read(in, p->GetLoadData()->GetArena(), tag.TagCode);
    p->BindBitmapFills(def->GetStartShape());
    p->BindBitmapFills(def->GetEndShape());
    p->GetLoadData()->AddResource(id, def.Get());
}

void DefineSpriteLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    if (p->GetTimelineIndex() != 0) {
        in.LogError("DefineSprite inside DefineSprite in file %s is refused", in.GetFileName().ToCStr());
        return;
    }
    const uint32_t id = in.ReadU16();
    const uint32_t frames = in.ReadU16();
    Ptr<SpriteDef> sprite = Ptr<SpriteDef>::Adopt(new SpriteDef(frames));
    if (!sprite) return;
    sprite->SetId(id);
    if (p->ReadTimeline(sprite.Get())) p->GetLoadData()->AddResource(id, sprite.Get());
}

void DefineButton2Loader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    Ptr<ButtonDef> def = Ptr<ButtonDef>::Adopt(new ButtonDef());
    if (!def) return;
    def->SetId(id);
    const ButtonDef::ReadStatus status = def->Read(in, tag.TagCode, p);
    // Past the memory budget the button is left out; the charge has said why.
    if (status == ButtonDef::ReadStatus::OverBudget) return;
    if (status == ButtonDef::ReadStatus::Corrupt)
        in.LogError("Corrupted button %u detected in file %s", id, in.GetFileName().ToCStr());
    p->GetLoadData()->AddResource(id, def.Get());
}

void ExportAssetsLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    const uint32_t count = in.ReadU16();
    // Each export takes at least 3 bytes.
    if (uint64_t(count) * 3 > in.BytesLeftInTag()) {
        in.LogError("ExportAssets in file %s names %u symbols in %llu bytes", in.GetFileName().ToCStr(), count,
                    (unsigned long long)in.BytesLeftInTag());
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = in.ReadU16();
        String name;
        p->ReadString(&name);
        p->GetLoadData()->AddExport(name, id);
    }
}

void ImportAssetsLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    String url;
    p->ReadString(&url);
    if (tag.TagCode == 71) in.ReadU16(); // reserved
    const uint32_t count = in.ReadU16();
    if (uint64_t(count) * 3 > in.BytesLeftInTag()) {
        in.LogError("ImportAssets in file %s names %u symbols in %llu bytes", in.GetFileName().ToCStr(), count,
                    (unsigned long long)in.BytesLeftInTag());
        return;
    }
    String resolved;
    URLBuilder::LocationInfo loc;
    loc.Use = URLBuilder::File_Import;
    loc.FileName = url;
    loc.ParentPath = p->GetDataDef()->GetFileURL();
    const bool inside = p->GetLoadStates() ? p->GetLoadStates()->BuildURL(&resolved, loc) : URLBuilder().BuildURL(&resolved, loc);
    if (!inside)
        in.LogError("ImportAssets in file %s: '%s' lies outside the movie's folder and is not imported",
                    in.GetFileName().ToCStr(), url.ToCStr());
    MovieDataDef::LoadTaskData* data = p->GetLoadData();
    for (uint32_t i = 0; i < count; ++i) {
        MovieDataDef::ImportInfo info;
        info.CharacterId = in.ReadU16();
        p->ReadString(&info.SymbolName);
        info.SourceUrl = url;
        info.ResolvedPath = resolved;
        info.BindIndex = uint32_t(data->GetImportCount());
        if (!data->AddImport(info)) return;
        // The character id stands for the import's binding slot.
        data->AddResourceHandle(info.CharacterId, ResourceHandle::FromIndex(info.BindIndex));
    }
}

// DefineBinaryData: id, a reserved word, then the bytes to the tag's end.
void DefineBinaryDataLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    if (in.BytesLeftInTag() < 6) {
        in.LogError("DefineBinaryData at offset %d is too short", int(tag.TagOffset));
        return;
    }
    const uint32_t id = in.ReadU16();
    in.ReadU32();
    std::vector<uint8_t> bytes(size_t(in.BytesLeftInTag()));
    if (p->ReadRawBytes(bytes.data(), bytes.size()) != bytes.size()) return;
    Ptr<DataResource> data = Ptr<DataResource>::Adopt(new DataResource(DataResource::RT_BinaryData, std::move(bytes)));
    p->GetLoadData()->AddResource(id, data.Get());
}

// DefineSound: only the id is kept, so a class linked to the sound can be made.
void DefineSoundLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    if (in.BytesLeftInTag() < 2) return;
    const uint32_t id = in.ReadU16();
    Ptr<DataResource> sound = Ptr<DataResource>::Adopt(new DataResource(DataResource::RT_Sound, {}));
    p->GetLoadData()->AddResource(id, sound.Get());
}

} // namespace

void RegisterDefaultTagLoaders(TagLoaderTable* t)
{
    static constexpr struct {
        uint32_t Code;
        TagLoaderFn Loader;
    } kLoaders[] = {
        {1, ShowFrameLoader},
        {2, DefineShapeLoader},
        {4, DisplayListLoader},
        {5, DisplayListLoader},
        {6, DefineBitsLoader},
        {8, JpegTablesLoader},
        {9, SetBackgroundColorLoader},
        {14, DefineSoundLoader},
        {20, DefineBitsLosslessLoader},
        {21, DefineBitsJpeg2Loader},
        {22, DefineShapeLoader},
        {26, DisplayListLoader},
        {28, DisplayListLoader},
        {32, DefineShapeLoader},
        {34, DefineButton2Loader},
        {35, DefineBitsJpeg3Loader},
        {36, DefineBitsLosslessLoader},
        {39, DefineSpriteLoader},
        {43, FrameLabelLoader},
        {46, DefineMorphShapeLoader},
        {56, ExportAssetsLoader},
        {57, ImportAssetsLoader},
        {69, FileAttributesLoader},
        {70, DisplayListLoader},
        {71, ImportAssetsLoader},
        {83, DefineShapeLoader},
        {84, DefineMorphShapeLoader},
        {86, SceneAndFrameLabelLoader},
        {87, DefineBinaryDataLoader},
        {90, DefineBitsJpeg3Loader},
    };
    for (const auto& e : kLoaders) t->Register(e.Code, e.Loader);
}

} // namespace Vantorium::Wqo
