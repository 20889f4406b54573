#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cstring>

using namespace UlvTag;

namespace {

constexpr unsigned kSettingsKinds = (1u << kUlvMeshFile) | (1u << kUlvProjectFile);

// Reads a fixed record into the target and unloads the chunk again when it can be reloaded.
template <typename T> void ReadValue(Chunkulv* chunk, T* target, size_t size = sizeof(T))
{
    if (!chunk) return;
    if (const void* data = ReadChunkDataulv(chunk)) std::memcpy(target, data, size);
    UnloadChunkDataulv(chunk);
}

void ReadColorBytes(Chunkulv* chunk, float* color, float scale)
{
    if (!chunk) return;
    if (const auto* bytes = static_cast<const uint8_t*>(ReadChunkDataulv(chunk)))
        for (int i = 0; i < 3; ++i) color[i] = float(bytes[i]) * scale;
    UnloadChunkDataulv(chunk);
}

// A new or emptied direct child of MDATA with a fresh record; null on failure.
Chunkulv* ReplaceWithData(Chunkulv* parent, uint32_t tag)
{
    Chunkulv* chunk = nullptr;
    ReplaceChildChunkulv(parent, tag, &chunk);
    if (!chunk || IsErrorPendingulv()) return nullptr;
    AllocChunkDataulv(chunk);
    return IsErrorPendingulv() ? nullptr : chunk;
}

void PutColor(Chunkulv* parent, uint32_t tag, const float* color)
{
    Chunkulv* chunk = nullptr;
    if (!InitChunkTypeulv(&chunk, tag)) return;
    if (auto* data = static_cast<float*>(AllocChunkDataulv(chunk))) std::memcpy(data, color, 3 * sizeof(float));
    AddChildChunkulv(parent, chunk);
}

bool CheckCopy(Databaseulv* destination, Databaseulv* source)
{
    return CheckPutDatabaseulv(destination, source, kSettingsKinds) && CheckPutDatabaseulv(source, destination, kSettingsKinds);
}

void CopyChunks(Databaseulv* destination, Chunkulv* sourceData, const uint32_t* tags, size_t count)
{
    Chunkulv* target = GetMeshDataChunkulv(destination);
    if (!target) return;
    for (Chunkulv* child = sourceData->child; child && !IsErrorPendingulv(); child = child->next) {
        bool wanted = false;
        for (size_t i = 0; i < count; ++i) wanted = wanted || uint32_t(child->tag) == tags[i];
        if (!wanted) continue;
        if (Chunkulv* old = FindDirectChildulv(target, uint32_t(child->tag))) DeleteChunkulv(old);
        Chunkulv* copy = nullptr;
        CopyChunkulv(child, &copy);
        if (copy) {
            // The copy's data must not depend on the source's file.
            ReadChunkTreeDataulv(copy);
            InsertChildChunkulv(target, copy);
        }
    }
}

} // namespace

void InitMeshSettingsulv(MeshSettingsulv** settings)
{
    if (!settings) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*settings) {
        *settings = static_cast<MeshSettingsulv*>(QelCalloc(1, sizeof(MeshSettingsulv)));
        if (!*settings) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    MeshSettingsulv* record = *settings;
    record->masterScale = 1.0f;
    record->shadowBias = 1.0f;
    record->rayBias = 1.0f;
    record->shadowMapSize = 512;
    record->shadowFilter = 3.0f;
    for (float& channel : record->ambientLight) channel = 0.39216f;
    for (float& value : record->constants) value = 0.0f;
}

void ReleaseMeshSettingsulv(MeshSettingsulv** settings)
{
    if (!settings) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    QelFreeAndClear(*settings);
}

void GetMeshSettingsulv(Databaseulv* database, MeshSettingsulv** settings)
{
    if (!database || !settings) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* data = FindFirstulv(database->root, MDATA);
    if (!data) return;
    InitMeshSettingsulv(settings);
    if (IsErrorPendingulv()) return;
    MeshSettingsulv* record = *settings;
    ReadValue(FindDirectChildulv(data, MASTER_SCALE), &record->masterScale);
    ReadValue(FindDirectChildulv(data, LO_SHADOW_BIAS), &record->shadowBias);
    ReadValue(FindDirectChildulv(data, RAY_BIAS), &record->rayBias);
    ReadValue(FindDirectChildulv(data, SHADOW_MAP_SIZE), &record->shadowMapSize);
    ReadValue(FindDirectChildulv(data, SHADOW_FILTER), &record->shadowFilter);
    ReadValue(FindDirectChildulv(data, O_CONSTS), &record->constants, sizeof(record->constants));
    if (Chunkulv* ambient = FindDirectChildulv(data, AMBIENT_LIGHT)) {
        if (Chunkulv* color = FindFirstulv(ambient, COLOR_F))
            ReadValue(color, &record->ambientLight, sizeof(record->ambientLight));
        else
            ReadColorBytes(FindFirstulv(ambient, COLOR_24), record->ambientLight, 1.0f / 256.0f);
        if (Chunkulv* linear = FindFirstulv(ambient, LIN_COLOR_F))
            ReadValue(linear, &record->ambientLight, sizeof(record->ambientLight));
        else
            ReadColorBytes(FindFirstulv(ambient, LIN_COLOR_24), record->ambientLight, 1.0f / 256.0f);
    }
}

void PutMeshSettingsulv(Databaseulv* database, const MeshSettingsulv* settings)
{
    if (!CheckPutDatabaseulv(database, settings, kSettingsKinds)) return;
    Chunkulv* data = GetMeshDataChunkulv(database);
    if (!data) return;
    ReplaceWithData(data, MESH_VERSION);
    struct Value {
        uint32_t tag;
        const void* value;
        size_t size;
    };
    const Value values[] = {{MASTER_SCALE, &settings->masterScale, 4}, {LO_SHADOW_BIAS, &settings->shadowBias, 4},
                            {SHADOW_MAP_SIZE, &settings->shadowMapSize, 2}, {SHADOW_FILTER, &settings->shadowFilter, 4},
                            {RAY_BIAS, &settings->rayBias, 4}};
    for (const Value& value : values)
        if (Chunkulv* chunk = ReplaceWithData(data, value.tag)) std::memcpy(chunk->data, value.value, value.size);
    if (Chunkulv* ambient = ReplaceWithData(data, AMBIENT_LIGHT)) {
        PutColor(ambient, COLOR_F, settings->ambientLight);
        PutColor(ambient, LIN_COLOR_F, settings->ambientLight);
    }
    if (Chunkulv* constants = ReplaceWithData(data, O_CONSTS))
        std::memcpy(constants->data, settings->constants, sizeof(settings->constants));
}

void CopyMeshSettingsulv(Databaseulv* destination, Databaseulv* source)
{
    if (!CheckCopy(destination, source)) return;
    Chunkulv* sourceData = FindDirectChildulv(source->root, MDATA);
    if (!sourceData) return;
    static constexpr uint32_t kTags[] = {MASTER_SCALE, LO_SHADOW_BIAS, SHADOW_MAP_SIZE, SHADOW_FILTER,
                                         RAY_BIAS,     O_CONSTS,       MESH_VERSION};
    CopyChunks(destination, sourceData, kTags, sizeof(kTags) / sizeof(kTags[0]));
}

void InitBackgroundulv(Backgroundulv** background)
{
    if (!background) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*background) {
        *background = static_cast<Backgroundulv*>(QelCalloc(1, sizeof(Backgroundulv)));
        if (!*background) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    Backgroundulv* record = *background;
    char* bitmap = record->bitmap;
    std::memset(record, 0, sizeof(Backgroundulv));
    record->bitmap = bitmap;
    record->gradientMidpoint = 0.5f;
}

void ReleaseBackgroundulv(Backgroundulv** background)
{
    if (!background) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*background) return;
    QelFree((*background)->bitmap);
    QelFreeAndClear(*background);
}

void GetBackgroundulv(Databaseulv* database, Backgroundulv** background)
{
    if (!database || !background) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* data = FindFirstulv(database->root, MDATA);
    if (!data) return;
    InitBackgroundulv(background);
    if (IsErrorPendingulv()) return;
    Backgroundulv* record = *background;
    if (Chunkulv* bitmap = FindFirstulv(data, BIT_MAP)) {
        const char* name = GetChunkTextulv(bitmap);
        QelFree(record->bitmap);
        record->bitmap = DuplicateStringulv(name ? name : "");
    }
    if (Chunkulv* solid = FindFirstulv(data, SOLID_BGND)) {
        ReadValue(FindFirstulv(solid, COLOR_F), &record->solidColor, sizeof(record->solidColor));
        ReadValue(FindFirstulv(solid, LIN_COLOR_F), &record->solidColor, sizeof(record->solidColor));
    }
    if (Chunkulv* gradient = FindFirstulv(data, V_GRADIENT)) {
        ReadValue(gradient, &record->gradientMidpoint);
        float* colors[] = {record->gradientColor1, record->gradientColor2, record->gradientColor3};
        for (uint32_t tag : {uint32_t(COLOR_F), uint32_t(LIN_COLOR_F)}) {
            Chunkulv* color = FindFirstulv(gradient, tag);
            for (float* target : colors) {
                if (!color) break;
                ReadValue(color, target, 3 * sizeof(float));
                do color = color->next;
                while (color && uint32_t(color->tag) != tag);
            }
        }
    }
    record->used = FindFirstulv(data, USE_BIT_MAP) ? 3 : FindFirstulv(data, USE_SOLID_BGND) ? 1
                   : FindFirstulv(data, USE_V_GRADIENT)                                     ? 2 : 0;
}

void PutBackgroundulv(Databaseulv* database, const Backgroundulv* background)
{
    if (!CheckPutDatabaseulv(database, background, kSettingsKinds)) return;
    Chunkulv* data = GetMeshDataChunkulv(database);
    if (!data) return;
    if (Chunkulv* bitmap = ReplaceWithData(data, BIT_MAP))
        static_cast<ChunkStringulv*>(bitmap->data)->text = DuplicateStringulv(background->bitmap ? background->bitmap : "");
    if (Chunkulv* solid = ReplaceWithData(data, SOLID_BGND)) {
        PutColor(solid, COLOR_F, background->solidColor);
        PutColor(solid, LIN_COLOR_F, background->solidColor);
    }
    if (Chunkulv* gradient = ReplaceWithData(data, V_GRADIENT)) {
        *static_cast<float*>(gradient->data) = background->gradientMidpoint;
        for (const float* color : {background->gradientColor1, background->gradientColor2, background->gradientColor3}) {
            PutColor(gradient, COLOR_F, color);
            PutColor(gradient, LIN_COLOR_F, color);
        }
    }
    if (IsErrorPendingulv()) return;
    Chunkulv* use = FindFirstulv(data, USE_BIT_MAP);
    if (!use) use = FindFirstulv(data, USE_SOLID_BGND);
    if (!use) use = FindFirstulv(data, USE_V_GRADIENT);
    if (use) DeleteChunkulv(use);
    if (background->used == 0 || background->used > 3) return;
    const uint32_t tag = background->used == 1 ? USE_SOLID_BGND : background->used == 2 ? USE_V_GRADIENT : USE_BIT_MAP;
    if (use) {
        use->tag = int32_t(tag);
    } else if (InitChunkTypeulv(&use, tag)) {
        InsertChildChunkulv(data, use);
    }
}

void CopyBackgroundulv(Databaseulv* destination, Databaseulv* source)
{
    if (!CheckCopy(destination, source)) return;
    Chunkulv* sourceData = FindFirstulv(source->root, MDATA);
    if (!sourceData) return;
    static constexpr uint32_t kTags[] = {BIT_MAP, USE_BIT_MAP, SOLID_BGND, USE_SOLID_BGND, V_GRADIENT, USE_V_GRADIENT};
    CopyChunks(destination, sourceData, kTags, sizeof(kTags) / sizeof(kTags[0]));
}
