#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cmath>
#include <cstring>

using namespace UlvTag;

namespace {

struct MapRow {
    TextureMapulv Materialulv::*map;
    uint16_t chunk;
    uint16_t procedural; // 0: none
};

// In the order maps are written; the reflection map is written on its own.
constexpr MapRow kMaps[] = {
    {&Materialulv::texture, MAT_TEXMAP, MAT_SXP_TEXT_DATA},
    {&Materialulv::textureMask, MAT_TEXMASK, MAT_SXP_TEXT_MASKDATA},
    {&Materialulv::texture2, MAT_TEX2MAP, MAT_SXP_TEXT2_DATA},
    {&Materialulv::texture2Mask, MAT_TEX2MASK, MAT_SXP_TEXT2_MASKDATA},
    {&Materialulv::opacity, MAT_OPACMAP, MAT_SXP_OPAC_DATA},
    {&Materialulv::opacityMask, MAT_OPACMASK, MAT_SXP_OPAC_MASKDATA},
    {&Materialulv::bump, MAT_BUMPMAP, MAT_SXP_BUMP_DATA},
    {&Materialulv::bumpMask, MAT_BUMPMASK, MAT_SXP_BUMP_MASKDATA},
    {&Materialulv::specularMap, MAT_SPECMAP, MAT_SXP_SPEC_DATA},
    {&Materialulv::specularMask, MAT_SPECMASK, MAT_SXP_SPEC_MASKDATA},
    {&Materialulv::shininessMap, MAT_SHINMAP, MAT_SXP_SHIN_DATA},
    {&Materialulv::shininessMask, MAT_SHINMASK, MAT_SXP_SHIN_MASKDATA},
    {&Materialulv::selfIlluminationMap, MAT_SELFIMAP, MAT_SXP_SELFI_DATA},
    {&Materialulv::selfIlluminationMask, MAT_SELFIMASK, MAT_SXP_SELFI_MASKDATA},
    {&Materialulv::reflection, MAT_REFLMAP, 0},
    {&Materialulv::reflectionMask, MAT_REFLMASK, MAT_SXP_REFL_MASKDATA},
};

struct FlagRow {
    uint16_t chunk;
    uint8_t Materialulv::*flag;
};

constexpr FlagRow kReadFlags[] = {
    {MAT_TWO_SIDE, &Materialulv::twoSided},        {MAT_SELF_ILLUM, &Materialulv::selfIlluminated},
    {MAT_ADDITIVE, &Materialulv::additive},        {MAT_WIREABS, &Materialulv::wireAbsolute},
    {MAT_FACEMAP, &Materialulv::faceMap},          {MAT_PHONGSOFT, &Materialulv::soften},
    {MAT_USE_XPFALL, &Materialulv::useFalloff},    {MAT_USE_REFBLUR, &Materialulv::useReflectionBlur},
};

// Written in this order after MAT_WIRESIZE.
constexpr FlagRow kWriteFlags[] = {
    {MAT_USE_REFBLUR, &Materialulv::useReflectionBlur}, {MAT_USE_XPFALL, &Materialulv::useFalloff},
    {MAT_SELF_ILLUM, &Materialulv::selfIlluminated},    {MAT_ADDITIVE, &Materialulv::additive},
    {MAT_WIRE, &Materialulv::wire},                     {MAT_WIREABS, &Materialulv::wireAbsolute},
    {MAT_FACEMAP, &Materialulv::faceMap},               {MAT_PHONGSOFT, &Materialulv::soften},
};

struct PercentRow {
    uint16_t chunk;
    float Materialulv::*value;
};

constexpr PercentRow kPercentages[] = {
    {MAT_SHININESS, &Materialulv::shininess},       {MAT_SHIN2PCT, &Materialulv::shininessStrength},
    {MAT_TRANSPARENCY, &Materialulv::transparency}, {MAT_XPFALL, &Materialulv::falloff},
    {MAT_REFBLUR, &Materialulv::reflectionBlur},    {MAT_SELF_ILPCT, &Materialulv::selfIllumination},
};

void ReadBytesColor(const uint8_t* bytes, float* color)
{
    for (int i = 0; i < 3; ++i) color[i] = float(bytes[i]) / 255.0f;
}

// The colour inside a colour chunk: COLOR_24, else COLOR_F; a LIN_COLOR_24 replaces it. False
// when neither COLOR_24 nor COLOR_F is inside.
bool ReadColorChunk(Chunkulv* chunk, float* color)
{
    bool found = false;
    if (Chunkulv* bytes = FindFirstulv(chunk, COLOR_24)) {
        if (const auto* data = static_cast<const uint8_t*>(ReadChunkDataulv(bytes))) {
            ReadBytesColor(data, color);
            found = true;
        }
    } else if (Chunkulv* floats = FindFirstulv(chunk, COLOR_F)) {
        if (const void* data = ReadChunkDataulv(floats)) {
            std::memcpy(color, data, 3 * sizeof(float));
            found = true;
        }
    }
    if (Chunkulv* linear = FindFirstulv(chunk, LIN_COLOR_24))
        if (const auto* data = static_cast<const uint8_t*>(ReadChunkDataulv(linear))) ReadBytesColor(data, color);
    return found;
}

void SetTint(float* target, const uint8_t* bytes) { ReadBytesColor(bytes, target); }

Chunkulv* AddMaterialPart(Chunkulv* parent, uint32_t tag)
{
    return IsErrorPendingulv() ? nullptr : AddDataChildulv(parent, tag);
}

void AddPercent(Chunkulv* parent, int16_t value)
{
    if (Chunkulv* chunk = AddMaterialPart(parent, INT_PERCENTAGE)) *static_cast<int16_t*>(chunk->data) = value;
}

void AddColor(Chunkulv* entry, uint32_t tag, const float* color)
{
    Chunkulv* chunk = AddMaterialPart(entry, tag);
    if (!chunk) return;
    uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) bytes[i] = uint8_t(int(color[i] * 255.0f));
    for (uint32_t part : {uint32_t(COLOR_24), uint32_t(LIN_COLOR_24)})
        if (Chunkulv* value = AddMaterialPart(chunk, part)) std::memcpy(value->data, bytes, 3);
}

void AddFloat(Chunkulv* parent, uint32_t tag, float value)
{
    if (Chunkulv* chunk = AddMaterialPart(parent, tag)) *static_cast<float*>(chunk->data) = value;
}

bool Differs(float value, float reference) { return std::isnan(value) || value != reference; }

void AddTint(Chunkulv* parent, uint32_t tag, const float* color)
{
    Chunkulv* chunk = AddMaterialPart(parent, tag);
    if (!chunk) return;
    auto* bytes = static_cast<uint8_t*>(chunk->data);
    for (int i = 0; i < 3; ++i) bytes[i] = uint8_t(int(color[i] * 255.0f));
}

bool IsMaterialKind(Databaseulv* database, const void* out)
{
    return CheckPutDatabaseulv(database, out, (1u << kUlvMeshFile) | (1u << kUlvProjectFile) |
                                                   (1u << kUlvMaterialLibrary));
}

} // namespace

void InitTextureMapulv(TextureMapulv* map)
{
    if (!map) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    std::memset(map, 0, sizeof(TextureMapulv));
    map->tiling = 1;
    map->uScale = map->vScale = 1.0f;
    for (int i = 0; i < 3; ++i) map->tint2[i] = 1.0f;
    map->redTint[0] = 1.0f;
    map->greenTint[1] = 1.0f;
    map->blueTint[2] = 1.0f;
}

void InitMaterialulv(Materialulv** material)
{
    if (!material) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*material) {
        *material = static_cast<Materialulv*>(QelCalloc(1, sizeof(Materialulv)));
        if (!*material) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    Materialulv* record = *material;
    // Procedural blocks are the caller's to free before a reset; a read frees them itself.
    std::memset(record, 0, sizeof(Materialulv));
    record->wireSize = 1.0f;
    record->shading = 3;
    record->cubicValue1 = 100;
    record->cubicValue2 = 1;
    for (const MapRow& row : kMaps) InitTextureMapulv(&(record->*row.map));
}

void ReleaseMaterialulv(Materialulv** material)
{
    if (!material || !*material) return;
    for (const MapRow& row : kMaps) QelFree(((*material)->*row.map).proceduralData);
    QelFreeAndClear(*material);
}

float ReadPercentageulv(Chunkulv* chunk)
{
    if (Chunkulv* integer = FindFirstulv(chunk, INT_PERCENTAGE)) {
        const auto* value = static_cast<const int16_t*>(ReadChunkDataulv(integer));
        return value ? float(*value) / 100.0f : 0.0f;
    }
    if (Chunkulv* real = FindFirstulv(chunk, FLOAT_PERCENTAGE)) {
        const auto* value = static_cast<const float*>(ReadChunkDataulv(real));
        return value ? *value : 0.0f;
    }
    return 0.0f;
}

void ReadTextureMapulv(Chunkulv* mapChunk, TextureMapulv* map)
{
    if (!mapChunk || !map) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    for (Chunkulv* child = mapChunk->child; child && !IsErrorPendingulv(); child = child->next) {
        const void* data = ReadChunkDataulv(child);
        if (!data) continue;
        // Only the float records are read as floats: the others are shorter.
        auto real = [data] { return *static_cast<const float*>(data); };
        switch (child->tag) {
        case INT_PERCENTAGE: map->percentage = float(*static_cast<const int16_t*>(data)) / 100.0f; break;
        case FLOAT_PERCENTAGE: map->percentage = real(); break;
        case MAT_MAPNAME:
            CopyFixedNameulv(map->fileName, sizeof(map->fileName), static_cast<const ChunkStringulv*>(data)->text);
            break;
        case MAT_MAP_TILING: {
            const uint16_t bits = *static_cast<const uint16_t*>(data);
            map->tiling = (bits & 0x10) ? 2 : (bits & 0x01) ? 3 : 1;
            map->tilingBit100 = (bits & 0x100) ? 1 : 0;
            map->tilingBit20 = (bits & 0x20) ? 1 : 0;
            map->tilingBit02 = (bits & 0x02) ? 1 : 0;
            map->tilingBit08 = (bits & 0x08) ? 1 : 0;
            const bool b40 = bits & 0x40, b80 = bits & 0x80;
            map->tintMode = (b80 && !b40) ? 2 : (b80 && b40) ? 3 : (bits & 0x200) ? 4 : b40 ? 1 : 0;
            break;
        }
        case MAT_MAP_TEXBLUR: map->blur = real(); break;
        case MAT_MAP_USCALE: map->uScale = real(); break;
        case MAT_MAP_VSCALE: map->vScale = real(); break;
        case MAT_MAP_UOFFSET: map->uOffset = real(); break;
        case MAT_MAP_VOFFSET: map->vOffset = real(); break;
        case MAT_MAP_ANG: map->angle = real(); break;
        case MAT_MAP_COL1: SetTint(map->tint1, static_cast<const uint8_t*>(data)); break;
        case MAT_MAP_COL2: SetTint(map->tint2, static_cast<const uint8_t*>(data)); break;
        case MAT_MAP_RCOL: SetTint(map->redTint, static_cast<const uint8_t*>(data)); break;
        case MAT_MAP_GCOL: SetTint(map->greenTint, static_cast<const uint8_t*>(data)); break;
        case MAT_MAP_BCOL: SetTint(map->blueTint, static_cast<const uint8_t*>(data)); break;
        default: break;
        }
        UnloadChunkDataulv(child);
    }
}

void WriteTextureMapulv(Chunkulv* mapChunk, const TextureMapulv* map)
{
    if (!mapChunk || !map) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!map->fileName[0]) return;
    AddPercent(mapChunk, int16_t(int(double(map->percentage) * 100.0 + 0.5)));
    char name[sizeof(map->fileName)];
    CopyFixedNameulv(name, sizeof(name), map->fileName);
    if (Chunkulv* chunk = AddMaterialPart(mapChunk, MAT_MAPNAME))
        static_cast<ChunkStringulv*>(chunk->data)->text = DuplicateStringulv(name);
    uint16_t bits = map->tiling == 2 ? 0x11 : map->tiling == 3 ? 0x01 : 0;
    if (map->tilingBit100) bits |= 0x100;
    if (map->tilingBit20 == 1) bits |= 0x20;
    if (map->tilingBit02) bits |= 0x02;
    if (map->tilingBit08) bits |= 0x08;
    static constexpr uint16_t kTintBits[] = {0, 0x40, 0x80, 0xC0, 0x200};
    if (map->tintMode <= 4) bits |= kTintBits[map->tintMode];
    if (Chunkulv* chunk = AddMaterialPart(mapChunk, MAT_MAP_TILING)) *static_cast<uint16_t*>(chunk->data) = bits;
    if (Differs(map->uScale, 1.0f) || Differs(map->vScale, 1.0f)) {
        AddFloat(mapChunk, MAT_MAP_USCALE, map->uScale);
        AddFloat(mapChunk, MAT_MAP_VSCALE, map->vScale);
    }
    if (Differs(map->uOffset, 0.0f) || Differs(map->vOffset, 0.0f)) {
        AddFloat(mapChunk, MAT_MAP_UOFFSET, map->uOffset);
        AddFloat(mapChunk, MAT_MAP_VOFFSET, map->vOffset);
    }
    if (Differs(map->angle, 0.0f)) AddFloat(mapChunk, MAT_MAP_ANG, map->angle);
    if (Differs(map->blur, 0.0f)) AddFloat(mapChunk, MAT_MAP_TEXBLUR, map->blur);
    if (map->tintMode == 2 || map->tintMode == 3) {
        AddTint(mapChunk, MAT_MAP_COL1, map->tint1);
        AddTint(mapChunk, MAT_MAP_COL2, map->tint2);
    } else if (map->tintMode == 4) {
        AddTint(mapChunk, MAT_MAP_RCOL, map->redTint);
        AddTint(mapChunk, MAT_MAP_GCOL, map->greenTint);
        AddTint(mapChunk, MAT_MAP_BCOL, map->blueTint);
    }
}

uint32_t GetMaterialCountulv(Databaseulv* database)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return 0;
    }
    UpdateMaterialDirectoryulv(database);
    return database->materials ? database->materials->count : 0;
}

void GetMaterialNamesulv(Databaseulv* database, StringListulv** list)
{
    if (!list) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    const uint32_t count = GetMaterialCountulv(database);
    if (IsErrorPendingulv()) return;
    InitStringListulv(list, count);
    for (uint32_t i = 0; *list && i < count; ++i) {
        (*list)->names[i] = DuplicateStringulv(database->materials->entries[i].name);
        if (!(*list)->names[i]) return;
    }
}

void GetMaterialByIndexulv(Databaseulv* database, uint32_t index, Materialulv** material)
{
    if (!material) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (Chunkulv* entry = FindMaterialByIndexulv(database, index)) ReadMaterialulv(entry, material);
}

void GetMaterialByNameulv(Databaseulv* database, const char* name, Materialulv** material)
{
    if (!material || !name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* entry = nullptr;
    FindMaterialulv(database, name, &entry);
    if (entry) ReadMaterialulv(entry, material);
}

void ReadMaterialulv(Chunkulv* entry, Materialulv** material)
{
    if (!entry || !material) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (entry->tag != MAT_ENTRY) {
        PushErrorulv(kUlvErrInvalidChunk);
        return;
    }
    if (*material)
        for (const MapRow& row : kMaps) QelFreeAndClear(((*material)->*row.map).proceduralData);
    InitMaterialulv(material);
    if (IsErrorPendingulv()) return;
    Materialulv* record = *material;
    bool inward = false;
    for (Chunkulv* child = entry->child; child && !IsErrorPendingulv(); child = child->next) {
        const uint32_t tag = uint32_t(child->tag);
        if ((tag & 0xFF00) == 0x8000) continue;
        Chunkulv* copy = nullptr;
        CopyChunkulv(child, &copy);
        if (!copy) return;
        bool known = true;
        switch (tag) {
        case MAT_NAME: CopyFixedNameulv(record->name, sizeof(record->name), GetChunkTextulv(copy)); break;
        case MAT_AMBIENT: ReadColorChunk(copy, record->ambient); break;
        case MAT_DIFFUSE:
        case MAT_SPECULAR:
            if (!ReadColorChunk(copy, tag == MAT_DIFFUSE ? record->diffuse : record->specular) && !IsErrorPendingulv())
                PushErrorulv(kUlvErrUnfoundChunk);
            break;
        case MAT_SHIN3PCT: break;
        case MAT_XPFALLIN: inward = true; break;
        case MAT_SHADING: {
            const auto* value = static_cast<const int16_t*>(ReadChunkDataulv(copy));
            if (value) record->shading = *value;
            break;
        }
        case MAT_WIRE: record->shading = 0; break;
        case MAT_WIRESIZE: {
            const auto* value = static_cast<const float*>(ReadChunkDataulv(copy));
            if (value) record->wireSize = *value;
            break;
        }
        case MAT_ACUBIC: {
            const auto* cubic = static_cast<const ChunkAcubiculv*>(ReadChunkDataulv(copy));
            if (!cubic) break;
            record->autoCubic = 1;
            record->cubicFlag08 = (cubic->flags & 0x09) == 0x09;
            record->cubicFlag10 = (cubic->flags & 0x11) == 0x11;
            record->cubicValue1 = int32_t(cubic->value1);
            record->cubicValue2 = int32_t(cubic->value2);
            break;
        }
        default: {
            known = false;
            for (const PercentRow& row : kPercentages)
                if (row.chunk == tag) {
                    record->*row.value = ReadPercentageulv(copy);
                    known = true;
                }
            for (const FlagRow& row : kReadFlags)
                if (row.chunk == tag) {
                    record->*row.flag = 1;
                    known = true;
                }
            for (const MapRow& row : kMaps) {
                TextureMapulv& map = record->*row.map;
                if (row.chunk == tag) {
                    ReadTextureMapulv(copy, &map);
                    if (tag == MAT_BUMPMAP)
                        if (Chunkulv* percent = FindFirstulv(copy, MAT_BUMP_PERCENT))
                            if (const auto* value = static_cast<const int16_t*>(ReadChunkDataulv(percent)))
                                map.percentage = float(*value) / 100.0f;
                    known = true;
                } else if (row.procedural && row.procedural == tag) {
                    auto* block = static_cast<ChunkBlockulv*>(ReadChunkDataulv(copy));
                    if (block) {
                        QelFree(map.proceduralData);
                        map.proceduralSize = block->size;
                        map.proceduralData = block->bytes;
                        block->bytes = nullptr;
                    }
                    known = true;
                }
            }
            break;
        }
        }
        ReleaseChunkulv(&copy);
        if (!known) {
            PushErrorulv(kUlvErrInvalidChunk);
            return;
        }
    }
    // The inward flag turns the falloff's sign, in whichever order the two chunks came.
    if (inward) record->falloff = -record->falloff;
}

void PutMaterialulv(Databaseulv* database, const Materialulv* material)
{
    if (!IsMaterialKind(database, material)) return;
    Chunkulv* container = database->root->tag == MLIBMAGIC ? database->root : GetMeshDataChunkulv(database);
    if (!container) return;
    char name[sizeof(material->name)];
    CopyFixedNameulv(name, sizeof(name), material->name);
    Chunkulv* entry = nullptr;
    Chunkulv* xdata = nullptr;
    FindMaterialulv(database, name, &entry);
    if (entry) {
        if (Chunkulv* section = FindFirstulv(entry, XDATA_SECTION)) CopyChunkulv(section, &xdata);
        DeleteChunkulv(entry);
        entry->tag = MAT_ENTRY;
    } else if (InitChunkTypeulv(&entry, MAT_ENTRY)) {
        InsertChildChunkulv(container, entry);
    }
    MarkMaterialDirectoryDirtyulv(database);
    if (!entry || IsErrorPendingulv()) {
        ReleaseChunkulv(&xdata);
        return;
    }
    if (Chunkulv* chunk = AddMaterialPart(entry, MAT_NAME))
        static_cast<ChunkStringulv*>(chunk->data)->text = DuplicateStringulv(name);
    AddColor(entry, MAT_AMBIENT, material->ambient);
    AddColor(entry, MAT_DIFFUSE, material->diffuse);
    AddColor(entry, MAT_SPECULAR, material->specular);
    auto percent = [&](uint32_t tag, float value) {
        Chunkulv* chunk = AddMaterialPart(entry, tag);
        if (chunk) AddPercent(chunk, int16_t(int(value * 100.0f)));
    };
    percent(MAT_SHININESS, material->shininess);
    percent(MAT_SHIN2PCT, material->shininessStrength);
    percent(MAT_TRANSPARENCY, material->transparency);
    const float falloff = material->falloff * 100.0f;
    const int falloffValue = int(falloff > 0 ? falloff + 0.5f : falloff - 0.5f);
    if (Chunkulv* chunk = AddMaterialPart(entry, MAT_XPFALL))
        AddPercent(chunk, int16_t(falloffValue < 0 ? -falloffValue : falloffValue));
    if (material->falloff < 0) AddMaterialPart(entry, MAT_XPFALLIN);
    percent(MAT_REFBLUR, material->reflectionBlur);
    if (Chunkulv* chunk = AddMaterialPart(entry, MAT_SHADING)) *static_cast<int16_t*>(chunk->data) = int16_t(material->shading);
    percent(MAT_SELF_ILPCT, material->selfIllumination);
    if (material->twoSided) AddMaterialPart(entry, MAT_TWO_SIDE);
    AddFloat(entry, MAT_WIRESIZE, material->wireSize);
    for (const FlagRow& row : kWriteFlags)
        if (material->*row.flag) AddMaterialPart(entry, row.chunk);
    for (const MapRow& row : kMaps) {
        const TextureMapulv& map = material->*row.map;
        if (row.chunk == MAT_REFLMAP) {
            if (!map.fileName[0] && !material->autoCubic) continue;
            Chunkulv* chunk = AddMaterialPart(entry, MAT_REFLMAP);
            if (!chunk) continue;
            AddPercent(chunk, int16_t(int(map.percentage * 100.0f)));
            char file[sizeof(map.fileName)];
            CopyFixedNameulv(file, sizeof(file), map.fileName);
            if (Chunkulv* mapName = AddMaterialPart(chunk, MAT_MAPNAME))
                static_cast<ChunkStringulv*>(mapName->data)->text = DuplicateStringulv(file);
            continue;
        }
        if (map.fileName[0]) {
            Chunkulv* chunk = AddMaterialPart(entry, row.chunk);
            if (chunk) {
                WriteTextureMapulv(chunk, &map);
                if (row.chunk == MAT_BUMPMAP)
                    if (Chunkulv* bump = AddMaterialPart(chunk, MAT_BUMP_PERCENT))
                        *static_cast<int16_t*>(bump->data) = int16_t(int(map.percentage * 100.0f));
            }
        }
        if (row.procedural && map.proceduralData && map.proceduralSize)
            if (Chunkulv* chunk = AddMaterialPart(entry, row.procedural)) {
                auto* block = static_cast<ChunkBlockulv*>(chunk->data);
                block->bytes = static_cast<uint8_t*>(QelMalloc(map.proceduralSize));
                if (!block->bytes) {
                    PushErrorulv(kUlvErrNoMem);
                    break;
                }
                std::memcpy(block->bytes, map.proceduralData, map.proceduralSize);
                block->size = map.proceduralSize;
            }
    }
    if (material->autoCubic)
        if (Chunkulv* chunk = AddMaterialPart(entry, MAT_ACUBIC)) {
            auto* cubic = static_cast<ChunkAcubiculv*>(chunk->data);
            cubic->flags = material->cubicFlag08 ? 0x09 : 0x01;
            if (material->cubicFlag10) cubic->flags |= 0x11;
            cubic->value1 = uint32_t(material->cubicValue1);
            cubic->value2 = uint32_t(material->cubicValue2);
        }
    if (xdata && !IsErrorPendingulv()) {
        InsertChildChunkulv(entry, xdata);
        xdata = nullptr;
    }
    ReleaseChunkulv(&xdata);
}
