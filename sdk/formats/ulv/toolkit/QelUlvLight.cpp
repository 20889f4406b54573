#include "sdk/formats/ulv/toolkit/QelUlvLight.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"

#include <cmath>
#include <cstring>

using namespace UlvTag;

namespace {

bool IsCameraObject(Chunkulv* object) { return FindFirstulv(object, N_CAMERA) != nullptr; }

bool IsSpotObject(Chunkulv* object)
{
    Chunkulv* light = FindFirstulv(object, N_DIRECT_LIGHT);
    return light && FindFirstulv(light, DL_SPOTLIGHT);
}

bool IsOmniObject(Chunkulv* object) { return FindFirstulv(object, N_DIRECT_LIGHT) && !IsSpotObject(object); }

constexpr unsigned kLightKinds = (1u << kUlvMeshFile) | (1u << kUlvProjectFile);

bool CheckLightDatabase(Databaseulv* database, const void* out) { return CheckPutDatabaseulv(database, out, kLightKinds); }

Chunkulv* AddLightPart(Chunkulv* parent, uint32_t tag)
{
    return IsErrorPendingulv() ? nullptr : AddDataChildulv(parent, tag);
}

void AddLightFlag(Chunkulv* parent, uint32_t tag, bool set)
{
    if (set) AddLightPart(parent, tag);
}

void FreeSpot(Spotulv*& spot)
{
    if (!spot) return;
    QelFree(spot->projectorBitmap);
    QelFreeAndClear(spot);
}

} // namespace

void InitCameraulv(Cameraulv** camera)
{
    if (!camera) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*camera) {
        *camera = static_cast<Cameraulv*>(QelCalloc(1, sizeof(Cameraulv)));
        if (!*camera) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    **camera = Cameraulv{};
    for (float& value : (*camera)->target) value = 1.0f;
    (*camera)->fieldOfView = 45.0f;
    (*camera)->nearRange = 10.0f;
    (*camera)->farRange = 1000.0f;
}

void ReleaseCameraulv(Cameraulv** camera)
{
    if (camera) QelFreeAndClear(*camera);
}

uint32_t GetCameraCountulv(Databaseulv* database) { return CountNamedObjectsulv(database, IsCameraObject); }

void GetCameraNamesulv(Databaseulv* database, StringListulv** list)
{
    GetNamedObjectNamesulv(database, IsCameraObject, list);
}

void GetCameraByIndexulv(Databaseulv* database, int index, Cameraulv** camera)
{
    if (!camera) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (Chunkulv* object = GetNamedObjectByIndexulv(database, IsCameraObject, index)) ReadCameraulv(object, camera);
}

void GetCameraByNameulv(Databaseulv* database, const char* name, Cameraulv** camera)
{
    if (!database || !name || !camera) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, name, &object);
    if (!object) return;
    if (!IsCameraObject(object)) {
        PushErrorulv(kUlvErrWrongObject);
        return;
    }
    ReadCameraulv(object, camera);
}

void ReadCameraulv(Chunkulv* object, Cameraulv** camera)
{
    if (!object || !camera) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (object->tag != NAMED_OBJECT || !FindDirectChildulv(object, N_CAMERA)) {
        PushErrorulv(kUlvErrWrongObject);
        return;
    }
    InitCameraulv(camera);
    if (IsErrorPendingulv()) return;
    Cameraulv* record = *camera;
    Chunkulv* copy = nullptr;
    CopyChunkulv(object, &copy);
    if (!copy) return;
    CopyFixedNameulv(record->name, sizeof(record->name), GetChunkTextulv(copy));
    Chunkulv* lens = FindDirectChildulv(copy, N_CAMERA);
    if (const auto* data = static_cast<const ChunkCameraulv*>(ReadChunkDataulv(lens))) {
        std::memcpy(record->position, &data->position, sizeof(record->position));
        std::memcpy(record->target, &data->target, sizeof(record->target));
        record->roll = data->roll;
        if (data->lens != 0.0f && std::isfinite(data->lens)) record->fieldOfView = 2400.0f / data->lens;
    }
    for (Chunkulv* child = lens->child; child && !IsErrorPendingulv(); child = child->next) {
        if (child->tag == CAM_SEE_CONE) record->showCone = 1;
        if (child->tag == CAM_RANGES)
            if (const auto* ranges = static_cast<const float*>(ReadChunkDataulv(child))) {
                record->nearRange = ranges[0];
                record->farRange = ranges[1];
            }
    }
    ReleaseChunkulv(&copy);
}

void PutCameraulv(Databaseulv* database, const Cameraulv* camera)
{
    if (!CheckPutDatabaseulv(database, camera, 1u << kUlvMeshFile)) return;
    char name[sizeof(camera->name)];
    CopyFixedNameulv(name, sizeof(name), camera->name);
    Chunkulv* data = GetMeshDataChunkulv(database);
    if (!data) return;
    Chunkulv* old = nullptr;
    Chunkulv* xdata = nullptr;
    FindNamedObjectulv(database, name, &old);
    if (old) {
        if (Chunkulv* section = FindFirstulv(old, XDATA_SECTION)) CopyChunkulv(section, &xdata);
        DeleteChunkulv(old);
    }
    Chunkulv* object = AddLightPart(data, NAMED_OBJECT);
    MarkObjectDirectoryDirtyulv(database);
    if (!object) {
        ReleaseChunkulv(&xdata);
        return;
    }
    static_cast<ChunkStringulv*>(object->data)->text = DuplicateStringulv(name);
    Chunkulv* lens = nullptr;
    if (AllocChunkDataulv(InitChunkTypeulv(&lens, N_CAMERA))) {
        AddChildChunkulv(object, lens);
        auto* record = static_cast<ChunkCameraulv*>(lens->data);
        std::memcpy(&record->position, camera->position, sizeof(camera->position));
        std::memcpy(&record->target, camera->target, sizeof(camera->target));
        record->roll = camera->roll;
        record->lens = camera->fieldOfView != 0.0f ? 2400.0f / camera->fieldOfView : 2400.0f / 45.0f;
        Chunkulv* part = nullptr;
        if (camera->showCone && InitChunkTypeulv(&part, CAM_SEE_CONE)) AddChildChunkulv(lens, part);
        part = nullptr;
        if (AllocChunkDataulv(InitChunkTypeulv(&part, CAM_RANGES))) {
            static_cast<float*>(part->data)[0] = camera->nearRange;
            static_cast<float*>(part->data)[1] = camera->farRange;
            AddChildChunkulv(lens, part);
        }
        if (xdata) {
            AddChildChunkulv(lens, xdata);
            xdata = nullptr;
        }
    } else {
        ReleaseChunkulv(&lens);
    }
    ReleaseChunkulv(&xdata);
}

void InitOmnilightulv(Lightulv** light)
{
    if (!light) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*light) {
        *light = static_cast<Lightulv*>(QelCalloc(1, sizeof(Lightulv)));
        if (!*light) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    Lightulv* record = *light;
    StringListulv* exclude = record->exclude;
    Spotulv* spot = record->spot;
    *record = Lightulv{};
    record->spot = spot;
    for (float& channel : record->color) channel = 0.708852f;
    record->multiplier = 1.0f;
    record->innerRange = 10.0f;
    record->outerRange = 100.0f;
    if (exclude) ReleaseStringListulv(&exclude);
    InitStringListulv(&record->exclude, 0);
    if (record->exclude) record->exclude->count = 0;
}

void InitSpotlightulv(Lightulv** light)
{
    InitOmnilightulv(light);
    if (!light || !*light || IsErrorPendingulv()) return;
    FreeSpot((*light)->spot);
    auto* spot = static_cast<Spotulv*>(QelCalloc(1, sizeof(Spotulv)));
    if (!spot) {
        PushErrorulv(kUlvErrNoMem);
        return;
    }
    for (float& value : spot->target) value = 1.0f;
    spot->hotspot = 44.0f;
    spot->falloff = 45.0f;
    spot->aspect = 1.0f;
    spot->shadowBias = 1.0f;
    spot->shadowFilter = 3.0f;
    spot->shadowMapSize = 512;
    spot->rayBias = 1.0f;
    (*light)->spot = spot;
}

void ReleaseLightulv(Lightulv** light)
{
    if (!light || !*light) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if ((*light)->exclude) ReleaseStringListulv(&(*light)->exclude);
    FreeSpot((*light)->spot);
    QelFreeAndClear(*light);
}

uint32_t GetOmnilightCountulv(Databaseulv* database) { return CountNamedObjectsulv(database, IsOmniObject); }
uint32_t GetSpotlightCountulv(Databaseulv* database) { return CountNamedObjectsulv(database, IsSpotObject); }

void GetOmnilightNamesulv(Databaseulv* database, StringListulv** list)
{
    GetNamedObjectNamesulv(database, IsOmniObject, list);
}

void GetSpotlightNamesulv(Databaseulv* database, StringListulv** list)
{
    GetNamedObjectNamesulv(database, IsSpotObject, list);
}

void GetOmnilightByIndexulv(Databaseulv* database, int index, Lightulv** light)
{
    if (!CheckLightDatabase(database, light)) return;
    if (Chunkulv* object = GetNamedObjectByIndexulv(database, IsOmniObject, index)) ReadLightulv(object, light);
}

void GetSpotlightByIndexulv(Databaseulv* database, int index, Lightulv** light)
{
    if (!CheckLightDatabase(database, light)) return;
    if (Chunkulv* object = GetNamedObjectByIndexulv(database, IsSpotObject, index)) ReadLightulv(object, light);
}

void GetOmnilightByNameulv(Databaseulv* database, const char* name, Lightulv** light)
{
    if (!name || !CheckLightDatabase(database, light)) {
        if (!name) PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, name, &object);
    if (object && !IsSpotObject(object)) ReadLightulv(object, light);
}

void GetSpotlightByNameulv(Databaseulv* database, const char* name, Lightulv** light)
{
    if (!name || !CheckLightDatabase(database, light)) {
        if (!name) PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, name, &object);
    if (object && IsSpotObject(object)) ReadLightulv(object, light);
}

void ReadLightulv(Chunkulv* object, Lightulv** light)
{
    if (!object || !light) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!FindDirectChildulv(object, N_DIRECT_LIGHT)) {
        PushErrorulv(kUlvErrWrongObject);
        return;
    }
    Chunkulv* copy = nullptr;
    CopyChunkulv(object, &copy);
    if (!copy) return;
    Chunkulv* direct = FindDirectChildulv(copy, N_DIRECT_LIGHT);
    Chunkulv* spotChunk = FindFirstulv(direct, DL_SPOTLIGHT);
    if (spotChunk)
        InitSpotlightulv(light);
    else
        InitOmnilightulv(light);
    if (IsErrorPendingulv()) {
        ReleaseChunkulv(&copy);
        return;
    }
    Lightulv* record = *light;
    CopyFixedNameulv(record->name, sizeof(record->name), GetChunkTextulv(copy));
    if (const auto* position = static_cast<const float*>(ReadChunkDataulv(direct)))
        std::memcpy(record->position, position, sizeof(record->position));
    for (Chunkulv* child = direct->child; child && !IsErrorPendingulv(); child = child->next) {
        switch (child->tag) {
        case COLOR_F:
            if (const void* data = ReadChunkDataulv(child)) std::memcpy(record->color, data, sizeof(record->color));
            break;
        case COLOR_24:
            if (const auto* bytes = static_cast<const uint8_t*>(ReadChunkDataulv(child)))
                for (int i = 0; i < 3; ++i) record->color[i] = float(bytes[i]) / 255.0f;
            break;
        case DL_OFF: record->off = 1; break;
        case DL_ATTENUATE: record->attenuate = 1; break;
        case DL_EXCLUDE:
            if (const char* name = GetChunkTextulv(child)) AddToStringListulv(&record->exclude, name);
            break;
        case DL_INNER_RANGE: case DL_OUTER_RANGE: case DL_MULTIPLIER:
            if (const auto* value = static_cast<const float*>(ReadChunkDataulv(child)))
                (child->tag == DL_INNER_RANGE ? record->innerRange
                 : child->tag == DL_OUTER_RANGE ? record->outerRange : record->multiplier) = *value;
            break;
        default: break;
        }
    }
    if (spotChunk && record->spot && !IsErrorPendingulv()) {
        Spotulv* spot = record->spot;
        if (const auto* data = static_cast<const ChunkDlSpotlightulv*>(ReadChunkDataulv(spotChunk))) {
            std::memcpy(spot->target, &data->target, sizeof(spot->target));
            spot->hotspot = data->hotspot;
            spot->falloff = data->falloff;
        }
        for (Chunkulv* child = spotChunk->child; child && !IsErrorPendingulv(); child = child->next) {
            const void* data = ReadChunkDataulv(child);
            switch (child->tag) {
            case DL_SPOT_ROLL: if (data) spot->roll = *static_cast<const float*>(data); break;
            case DL_SPOT_ASPECT: if (data) spot->aspect = *static_cast<const float*>(data); break;
            case DL_SHADOWED: case DL_LOCAL_SHADOW: spot->shadowed = 1; break;
            case DL_LOCAL_SHADOW2:
                if (const auto* shadow = static_cast<const ChunkLocalShadow2ulv*>(data)) {
                    spot->shadowBias = shadow->bias;
                    spot->shadowFilter = shadow->filter;
                    spot->shadowMapSize = uint16_t(shadow->mapSize);
                    spot->localShadow = 1;
                }
                break;
            case DL_RAYSHAD: spot->rayTraced = 1; break;
            case DL_RAY_BIAS: if (data) spot->rayBias = *static_cast<const float*>(data); break;
            case DL_SPOT_RECTANGULAR: spot->rectangular = 1; break;
            case DL_SEE_CONE: spot->seeCone = 1; break;
            case DL_SPOT_OVERSHOOT: spot->overshoot = 1; break;
            case DL_SPOT_PROJECTOR:
                spot->projector = 1;
                if (auto* text = static_cast<ChunkStringulv*>(child->data)) {
                    QelFree(spot->projectorBitmap);
                    spot->projectorBitmap = text->text;
                    text->text = nullptr;
                }
                break;
            default: break;
            }
        }
    }
    ReleaseChunkulv(&copy);
}

void PutOmnilightulv(Databaseulv* database, const Lightulv* light) { PutLightulv(database, light); }
void PutSpotlightulv(Databaseulv* database, const Lightulv* light) { PutLightulv(database, light); }

void AddValueChunkulv(Chunkulv* chunk, uint32_t tag, const void* value)
{
    if (!chunk || !value) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (Chunkulv* added = AddLightPart(chunk, tag)) std::memcpy(added->data, value, 4);
}

void PutLightulv(Databaseulv* database, const Lightulv* light)
{
    if (!CheckLightDatabase(database, light)) return;
    char name[sizeof(light->name)];
    CopyFixedNameulv(name, sizeof(name), light->name);
    Chunkulv* xdata = nullptr;
    Chunkulv* object = PrepareNamedObjectulv(database, name, &xdata);
    if (!object) return;
    Chunkulv* direct = AddLightPart(object, N_DIRECT_LIGHT);
    if (!direct) {
        ReleaseChunkulv(&xdata);
        return;
    }
    std::memcpy(direct->data, light->position, sizeof(light->position));
    if (Chunkulv* color = AddLightPart(direct, COLOR_F)) std::memcpy(color->data, light->color, sizeof(light->color));
    AddValueChunkulv(direct, DL_OUTER_RANGE, &light->outerRange);
    AddValueChunkulv(direct, DL_INNER_RANGE, &light->innerRange);
    AddValueChunkulv(direct, DL_MULTIPLIER, &light->multiplier);
    AddLightFlag(direct, DL_OFF, light->off == 1);
    AddLightFlag(direct, DL_ATTENUATE, light->attenuate == 1);
    for (uint32_t i = 0; light->exclude && light->exclude->names && i < light->exclude->count; ++i)
        if (Chunkulv* exclude = AddLightPart(direct, DL_EXCLUDE)) {
            char excluded[11];
            CopyFixedNameulv(excluded, sizeof(excluded), light->exclude->names[i]);
            static_cast<ChunkStringulv*>(exclude->data)->text = DuplicateStringulv(excluded);
        }
    if (const Spotulv* spot = light->spot) {
        if (Chunkulv* chunk = AddLightPart(direct, DL_SPOTLIGHT)) {
            auto* data = static_cast<ChunkDlSpotlightulv*>(chunk->data);
            std::memcpy(&data->target, spot->target, sizeof(spot->target));
            data->hotspot = spot->hotspot;
            data->falloff = spot->falloff;
            AddValueChunkulv(chunk, DL_SPOT_ROLL, &spot->roll);
            if (std::isnan(spot->aspect) || spot->aspect != 1.0f) AddValueChunkulv(chunk, DL_SPOT_ASPECT, &spot->aspect);
            AddLightFlag(chunk, DL_SHADOWED, spot->shadowed == 1);
            AddLightFlag(chunk, DL_RAYSHAD, spot->rayTraced == 1);
            AddValueChunkulv(chunk, DL_RAY_BIAS, &spot->rayBias);
            if (spot->localShadow == 1) {
                AddLightFlag(chunk, DL_LOCAL_SHADOW, true);
                if (Chunkulv* shadow = AddLightPart(chunk, DL_LOCAL_SHADOW2)) {
                    auto* values = static_cast<ChunkLocalShadow2ulv*>(shadow->data);
                    values->bias = spot->shadowBias;
                    values->filter = spot->shadowFilter;
                    values->mapSize = int16_t(spot->shadowMapSize);
                }
            }
            AddLightFlag(chunk, DL_SPOT_RECTANGULAR, spot->rectangular == 1);
            AddLightFlag(chunk, DL_SEE_CONE, spot->seeCone == 1);
            AddLightFlag(chunk, DL_SPOT_OVERSHOOT, spot->overshoot == 1);
            if (spot->projector == 1)
                if (Chunkulv* projector = AddLightPart(chunk, DL_SPOT_PROJECTOR))
                    static_cast<ChunkStringulv*>(projector->data)->text =
                        DuplicateStringulv(spot->projectorBitmap ? spot->projectorBitmap : "");
        }
    }
    if (xdata && !IsErrorPendingulv()) {
        InsertChildChunkulv(direct, xdata);
        xdata = nullptr;
    }
    ReleaseChunkulv(&xdata);
}
