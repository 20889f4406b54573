#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cstring>

using namespace UlvTag;

namespace {

constexpr float kDefaultTextureInfo[21] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};

bool IsMeshObject(Chunkulv* object) { return FindFirstulv(object, N_TRI_OBJECT) != nullptr; }

template <typename T> bool Resize(T*& items, uint32_t oldCount, uint32_t count)
{
    T* grown = static_cast<T*>(QelCalloc(count, sizeof(T)));
    if (!grown) {
        PushErrorulv(kUlvErrNoMem);
        return false;
    }
    if (items) std::memcpy(grown, items, sizeof(T) * (oldCount < count ? oldCount : count));
    QelFree(items);
    items = grown;
    return true;
}

// A new array starts zeroed: a writer fills only the arrays its scene has, and the rest (vertex
// flags, say) would otherwise carry whatever the heap held into the file.
template <typename T> T* GrowArray(T* existing, uint32_t count)
{
    if (!existing) return static_cast<T*>(QelCalloc(count, sizeof(T)));
    return static_cast<T*>(QelRealloc(existing, size_t(count) * sizeof(T)));
}

template <typename T> T* CopyOf(const T* items, uint32_t count)
{
    if (!items || count == 0) return nullptr;
    T* copy = static_cast<T*>(QelMalloc(sizeof(T) * count));
    if (!copy) {
        PushErrorulv(kUlvErrNoMem);
        return nullptr;
    }
    std::memcpy(copy, items, sizeof(T) * count);
    return copy;
}

// Adds a child with a zeroed record; pushes 21 (and answers null) when anything failed.
Chunkulv* AddPart(Chunkulv* parent, uint32_t tag)
{
    Chunkulv* child = IsErrorPendingulv() ? nullptr : AddDataChildulv(parent, tag);
    if (!child || IsErrorPendingulv()) {
        PushErrorulv(kUlvErrPutFailed);
        return nullptr;
    }
    return child;
}

} // namespace

uint32_t CountNamedObjectsulv(Databaseulv* database, bool (*accepts)(Chunkulv*))
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return 0;
    }
    UpdateObjectDirectoryulv(database);
    uint32_t count = 0;
    for (uint32_t i = 0; database->objects && i < database->objects->count; ++i)
        if (accepts(database->objects->entries[i].chunk)) ++count;
    return count;
}

void GetNamedObjectNamesulv(Databaseulv* database, bool (*accepts)(Chunkulv*), StringListulv** list)
{
    if (!database || !list) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    const uint32_t count = CountNamedObjectsulv(database, accepts);
    if (IsErrorPendingulv()) return;
    InitStringListulv(list, count);
    if (!*list) return;
    uint32_t filled = 0;
    for (uint32_t i = 0; database->objects && i < database->objects->count && filled < count; ++i) {
        if (!accepts(database->objects->entries[i].chunk)) continue;
        (*list)->names[filled] = DuplicateStringulv(database->objects->entries[i].name);
        if (!(*list)->names[filled++]) return;
    }
}

Chunkulv* GetNamedObjectByIndexulv(Databaseulv* database, bool (*accepts)(Chunkulv*), int index)
{
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    return index < 0 ? nullptr : FindFilteredObjectulv(database, accepts, uint32_t(index));
}

Chunkulv* PrepareNamedObjectulv(Databaseulv* database, const char* name, Chunkulv** xdata)
{
    *xdata = nullptr;
    Chunkulv* data = GetMeshDataChunkulv(database);
    if (!data || IsErrorPendingulv()) {
        PushErrorulv(kUlvErrPutFailed);
        return nullptr;
    }
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, name, &object);
    if (object) {
        if (Chunkulv* section = FindFirstulv(object, XDATA_SECTION)) CopyChunkulv(section, xdata);
        if (IsErrorPendingulv()) {
            PushErrorulv(kUlvErrPutFailed);
            return nullptr;
        }
        // The new object takes the old one's place among MDATA's children.
        DeleteChunkulv(object);
        object->tag = NAMED_OBJECT;
    } else {
        if (!InitChunkTypeulv(&object, NAMED_OBJECT)) {
            PushErrorulv(kUlvErrPutFailed);
            return nullptr;
        }
        InsertChildChunkulv(data, object);
    }
    auto* text = static_cast<ChunkStringulv*>(AllocChunkDataulv(object));
    if (text) text->text = DuplicateStringulv(name);
    MarkObjectDirectoryDirtyulv(database);
    if (!text || IsErrorPendingulv()) {
        PushErrorulv(kUlvErrPutFailed);
        return nullptr;
    }
    return object;
}

void InitMeshulv(Meshulv** mesh, uint16_t vertexCount, uint16_t faceCount, uint16_t flags)
{
    if (!mesh) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*mesh) {
        *mesh = static_cast<Meshulv*>(QelCalloc(1, sizeof(Meshulv)));
        if (!*mesh) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    Meshulv* record = *mesh;
    FreeMeshArraysulv(record, 0x7F);
    // Arrays are freed above, so resetting the whole record leaks nothing.
    std::memset(record, 0, sizeof(Meshulv));
    std::memcpy(record->textureInfo, kDefaultTextureInfo, sizeof(kDefaultTextureInfo));
    record->vertexCount = vertexCount;
    record->faceCount = faceCount;
    uint16_t arrays = kUlvMeshVertices | kUlvMeshFaces;
    if (flags & kUlvMeshTextureVertices) {
        record->textureVertexCount = vertexCount;
        arrays |= kUlvMeshTextureVertices;
    }
    if (flags & kUlvMeshVertexFlags) {
        record->vertexFlagCount = vertexCount;
        arrays |= kUlvMeshVertexFlags;
    }
    if (flags & kUlvMeshSmoothingGroups) arrays |= kUlvMeshSmoothingGroups;
    AllocMeshArraysulv(record, arrays);
}

void AllocMeshArraysulv(Meshulv* mesh, uint16_t flags)
{
    if (!mesh) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    struct Array {
        uint16_t flag;
        uint32_t count;
    };
    const Array arrays[] = {{kUlvMeshVertices, mesh->vertexCount},
                            {kUlvMeshTextureVertices, mesh->textureVertexCount},
                            {kUlvMeshFaces, mesh->faceCount},
                            {kUlvMeshMaterialGroups, mesh->materialGroupCount},
                            {kUlvMeshSmoothingGroups, mesh->faceCount},
                            {kUlvMeshProceduralData, mesh->proceduralDataSize},
                            {kUlvMeshVertexFlags, mesh->vertexCount}};
    for (const Array& array : arrays) {
        if (!(flags & array.flag) || IsErrorPendingulv()) continue;
        if (array.count == 0) {
            FreeMeshArraysulv(mesh, array.flag);
            continue;
        }
        switch (array.flag) {
        case kUlvMeshVertices: {
            // Arrays are sized to the count they had when made; the old count is not kept, so a
            // resize copies what the new count covers of the existing block.
            const bool fresh = !mesh->vertices;
            if (fresh) {
                mesh->vertices = static_cast<Point3ulv*>(QelCalloc(array.count, sizeof(Point3ulv)));
                if (!mesh->vertices) PushErrorulv(kUlvErrNoMem);
            } else {
                Point3ulv* grown = static_cast<Point3ulv*>(QelRealloc(mesh->vertices, array.count * sizeof(Point3ulv)));
                if (grown) mesh->vertices = grown;
                else PushErrorulv(kUlvErrNoMem);
            }
            break;
        }
        case kUlvMeshTextureVertices: {
            TexVertulv* grown = GrowArray(mesh->textureVertices, array.count);
            if (grown) mesh->textureVertices = grown;
            else PushErrorulv(kUlvErrNoMem);
            break;
        }
        case kUlvMeshFaces: {
            const bool fresh = !mesh->faces;
            Faceulv* grown = static_cast<Faceulv*>(QelRealloc(mesh->faces, array.count * sizeof(Faceulv)));
            if (!grown) {
                PushErrorulv(kUlvErrNoMem);
                break;
            }
            mesh->faces = grown;
            if (fresh)
                for (uint32_t i = 0; i < array.count; ++i) mesh->faces[i] = {0, 1, 2, 0};
            break;
        }
        case kUlvMeshMaterialGroups:
            if (!mesh->materialGroups) {
                mesh->materialGroups =
                    static_cast<MeshMaterialGroupulv*>(QelCalloc(array.count, sizeof(MeshMaterialGroupulv)));
                if (!mesh->materialGroups) PushErrorulv(kUlvErrNoMem);
            }
            break;
        case kUlvMeshSmoothingGroups: {
            uint32_t* grown = GrowArray(mesh->smoothingGroups, array.count);
            if (grown) mesh->smoothingGroups = grown;
            else PushErrorulv(kUlvErrNoMem);
            break;
        }
        case kUlvMeshProceduralData: {
            uint8_t* grown = GrowArray(mesh->proceduralData, array.count);
            if (grown) mesh->proceduralData = grown;
            else PushErrorulv(kUlvErrNoMem);
            break;
        }
        case kUlvMeshVertexFlags: {
            uint16_t* grown = GrowArray(mesh->vertexFlags, array.count);
            if (grown) mesh->vertexFlags = grown;
            else PushErrorulv(kUlvErrNoMem);
            break;
        }
        default: break;
        }
    }
}

void FreeMeshArraysulv(Meshulv* mesh, uint16_t flags)
{
    if (!mesh) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (flags & kUlvMeshVertices) QelFreeAndClear(mesh->vertices);
    if (flags & kUlvMeshTextureVertices) QelFreeAndClear(mesh->textureVertices);
    if (flags & kUlvMeshFaces) QelFreeAndClear(mesh->faces);
    if (flags & kUlvMeshMaterialGroups) {
        for (uint32_t i = 0; mesh->materialGroups && i < mesh->materialGroupCount; ++i)
            QelFreeAndClear(mesh->materialGroups[i].faces);
        QelFreeAndClear(mesh->materialGroups);
    }
    if (flags & kUlvMeshSmoothingGroups) QelFreeAndClear(mesh->smoothingGroups);
    if (flags & kUlvMeshProceduralData) QelFreeAndClear(mesh->proceduralData);
    if (flags & kUlvMeshVertexFlags) QelFreeAndClear(mesh->vertexFlags);
}

void AllocMaterialGroupFacesulv(Meshulv* mesh, uint16_t group, uint16_t faceCount)
{
    if (!mesh || faceCount == 0) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!mesh->faces || group >= mesh->materialGroupCount || !mesh->materialGroups) {
        PushErrorulv(kUlvErrInvalidData);
        return;
    }
    MeshMaterialGroupulv& entry = mesh->materialGroups[group];
    QelFreeAndClear(entry.faces);
    entry.faces = static_cast<uint16_t*>(QelCalloc(faceCount, sizeof(uint16_t)));
    if (!entry.faces) PushErrorulv(kUlvErrNoMem);
}

void ReleaseMeshulv(Meshulv** mesh)
{
    if (!mesh || !*mesh) return;
    FreeMeshArraysulv(*mesh, 0x7F);
    QelFree(*mesh);
    *mesh = nullptr;
}

uint32_t GetMeshCountulv(Databaseulv* database) { return CountNamedObjectsulv(database, IsMeshObject); }

void GetMeshNamesulv(Databaseulv* database, StringListulv** list)
{
    GetNamedObjectNamesulv(database, IsMeshObject, list);
}

namespace {

bool CheckMeshDatabase(Databaseulv* database, const void* out)
{
    return CheckPutDatabaseulv(database, out, (1u << kUlvMeshFile) | (1u << kUlvProjectFile));
}

} // namespace

void GetMeshByIndexulv(Databaseulv* database, int index, Meshulv** mesh)
{
    if (!CheckMeshDatabase(database, mesh)) return;
    if (Chunkulv* object = GetNamedObjectByIndexulv(database, IsMeshObject, index)) ReadMeshulv(object, mesh);
}

void GetMeshByNameulv(Databaseulv* database, const char* name, Meshulv** mesh)
{
    if (!name || !CheckMeshDatabase(database, mesh)) {
        if (!name) PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, name, &object);
    if (object && IsMeshObject(object)) ReadMeshulv(object, mesh);
}

uint32_t CountMaterialGroupsulv(Chunkulv* chunk)
{
    uint32_t count = 0;
    for (Chunkulv* group = FindFirstulv(chunk, MSH_MAT_GROUP); group; group = group->next)
        if (group->tag == MSH_MAT_GROUP) ++count;
    return count;
}

void ReadMeshulv(Chunkulv* object, Meshulv** mesh)
{
    if (!object || !mesh) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!FindDirectChildulv(object, N_TRI_OBJECT)) {
        PushErrorulv(kUlvErrWrongObject);
        return;
    }
    InitMeshulv(mesh, 0, 0, 0);
    if (IsErrorPendingulv()) return;
    Meshulv* record = *mesh;
    Chunkulv* copy = nullptr;
    CopyChunkulv(object, &copy);
    if (IsErrorPendingulv()) {
        ReleaseChunkulv(&copy);
        return;
    }
    CopyFixedNameulv(record->name, sizeof(record->name), GetChunkTextulv(copy));
    Chunkulv* triangles = FindDirectChildulv(copy, N_TRI_OBJECT);
    for (Chunkulv* child = triangles->child; child && !IsErrorPendingulv(); child = child->next) {
        void* data = ReadChunkDataulv(child);
        if (!data || IsErrorPendingulv()) continue;
        switch (child->tag) {
        case POINT_ARRAY: {
            auto* array = static_cast<ChunkPointArrayulv*>(data);
            FreeMeshArraysulv(record, kUlvMeshVertices);
            record->vertexCount = array->count;
            record->vertices = array->points;
            array->points = nullptr;
            break;
        }
        case TEX_VERTS: {
            auto* array = static_cast<ChunkTexVertsulv*>(data);
            FreeMeshArraysulv(record, kUlvMeshTextureVertices);
            record->textureVertexCount = array->count;
            record->textureVertices = array->vertices;
            array->vertices = nullptr;
            break;
        }
        case POINT_FLAG_ARRAY: {
            auto* array = static_cast<ChunkFlagArrayulv*>(data);
            FreeMeshArraysulv(record, kUlvMeshVertexFlags);
            record->vertexFlagCount = array->count;
            record->vertexFlags = array->flags;
            array->flags = nullptr;
            break;
        }
        case FACE_ARRAY: {
            auto* array = static_cast<ChunkFaceArrayulv*>(data);
            // A chunk of a kind met before takes the place of the first, as every later one does.
            FreeMeshArraysulv(record, kUlvMeshFaces | kUlvMeshMaterialGroups | kUlvMeshSmoothingGroups);
            record->materialGroupCount = 0;
            record->faceCount = array->count;
            record->faces = array->faces;
            array->faces = nullptr;
            if (!child->child) break;
            const uint32_t groups = CountMaterialGroupsulv(child);
            if (groups) {
                record->materialGroups =
                    static_cast<MeshMaterialGroupulv*>(QelCalloc(groups, sizeof(MeshMaterialGroupulv)));
                if (!record->materialGroups) {
                    PushErrorulv(kUlvErrNoMem);
                    break;
                }
                record->materialGroupCount = uint16_t(groups > 0xFFFF ? 0xFFFF : groups);
                uint32_t index = 0;
                for (Chunkulv* group = FindFirstulv(child, MSH_MAT_GROUP); group && index < record->materialGroupCount;
                     group = group->next) {
                    if (group->tag != MSH_MAT_GROUP) continue;
                    auto* entry = static_cast<ChunkMatGroupulv*>(ReadChunkDataulv(group));
                    if (!entry || IsErrorPendingulv()) break;
                    MeshMaterialGroupulv& target = record->materialGroups[index++];
                    CopyFixedNameulv(target.name, sizeof(target.name), entry->name);
                    target.faceCount = entry->count;
                    target.faces = entry->faces;
                    entry->faces = nullptr;
                }
            }
            if (Chunkulv* smoothing = FindDirectChildulv(child, SMOOTH_GROUP)) {
                auto* groupsData = static_cast<ChunkSmoothGroupulv*>(ReadChunkDataulv(smoothing));
                if (groupsData && !IsErrorPendingulv()) {
                    // One group set per face: a shorter chunk is padded with 0, a longer one cut.
                    if (record->faceCount && groupsData->count >= record->faceCount) {
                        record->smoothingGroups = groupsData->groups;
                        groupsData->groups = nullptr;
                    } else if (record->faceCount) {
                        record->smoothingGroups = static_cast<uint32_t*>(QelCalloc(record->faceCount, 4));
                        if (!record->smoothingGroups) PushErrorulv(kUlvErrNoMem);
                        else if (groupsData->groups)
                            std::memcpy(record->smoothingGroups, groupsData->groups, size_t(groupsData->count) * 4);
                    }
                }
            }
            if (Chunkulv* boxMap = FindDirectChildulv(child, MSH_BOXMAP)) {
                const auto* names = static_cast<const ChunkBoxMapulv*>(ReadChunkDataulv(boxMap));
                if (names && !IsErrorPendingulv()) {
                    for (int i = 0; i < 6; ++i) CopyFixedNameulv(record->boxMap[i], 17, names->names[i]);
                    record->hasBoxMap = 1;
                }
            }
            break;
        }
        case MESH_MATRIX: std::memcpy(record->localMatrix, data, sizeof(record->localMatrix)); break;
        case MESH_COLOR: record->meshColor = *static_cast<const uint8_t*>(data); break;
        case MESH_TEXTURE_INFO: {
            const auto* info = static_cast<const ChunkMeshTextureInfoulv*>(data);
            record->hasTextureInfo = 1;
            record->textureInfoMapType = info->mapType;
            std::memcpy(record->textureInfo, info->values, sizeof(record->textureInfo));
            break;
        }
        case PROC_NAME:
            CopyFixedNameulv(record->proceduralName, sizeof(record->proceduralName),
                             static_cast<const ChunkStringulv*>(data)->text);
            break;
        case PROC_DATA: {
            auto* block = static_cast<ChunkBlockulv*>(data);
            FreeMeshArraysulv(record, kUlvMeshProceduralData);
            record->proceduralDataSize = block->size;
            record->proceduralData = block->bytes;
            block->bytes = nullptr;
            break;
        }
        default: break;
        }
    }
    // A vertex count without its array (a chunk that failed to read) is no vertex at all.
    if (!record->vertices) record->vertexCount = 0;
    if (!record->faces) record->faceCount = 0;
    if (!record->textureVertices) record->textureVertexCount = 0;
    if (!record->vertexFlags) record->vertexFlagCount = 0;
    struct Flag {
        uint32_t tag;
        uint8_t* field;
    };
    const Flag flags[] = {{OBJ_HIDDEN, &record->hidden},       {OBJ_VIS_LOFTER, &record->visibleInLofter},
                          {OBJ_DOESNT_CAST, &record->castsNoShadows}, {OBJ_MATTE, &record->matte},
                          {OBJ_FAST, &record->fastDisplay},     {OBJ_FROZEN, &record->frozen},
                          {OBJ_DONT_RCVSHADOW, &record->receivesNoShadows}, {OBJ_PROCEDURAL, &record->procedural}};
    for (const Flag& flag : flags) *flag.field = FindDirectChildulv(copy, flag.tag) ? 1 : 0;
    ReleaseChunkulv(&copy);
}

void PutMeshulv(Databaseulv* database, const Meshulv* mesh)
{
    if (!CheckMeshDatabase(database, mesh)) return;
    Chunkulv* xdata = nullptr;
    char name[sizeof(mesh->name)];
    CopyFixedNameulv(name, sizeof(name), mesh->name);
    Chunkulv* object = PrepareNamedObjectulv(database, name, &xdata);
    if (!object) return;
    Chunkulv* triangles = AddPart(object, N_TRI_OBJECT);
    if (!triangles) {
        ReleaseChunkulv(&xdata);
        return;
    }
    bool ok = true;
    if (mesh->vertexCount > 0 && mesh->vertices) {
        Chunkulv* chunk = AddPart(triangles, POINT_ARRAY);
        if ((ok = chunk != nullptr)) {
            auto* array = static_cast<ChunkPointArrayulv*>(chunk->data);
            array->points = CopyOf(mesh->vertices, mesh->vertexCount);
            array->count = array->points ? mesh->vertexCount : 0;
        }
    }
    if (ok && mesh->textureVertexCount > 0) {
        Chunkulv* chunk = AddPart(triangles, TEX_VERTS);
        if ((ok = chunk != nullptr)) {
            auto* array = static_cast<ChunkTexVertsulv*>(chunk->data);
            array->vertices = CopyOf(mesh->textureVertices, mesh->textureVertexCount);
            array->count = array->vertices ? mesh->textureVertexCount : 0;
        }
    }
    if (ok && mesh->hasTextureInfo) {
        Chunkulv* chunk = AddPart(triangles, MESH_TEXTURE_INFO);
        if ((ok = chunk != nullptr)) {
            auto* info = static_cast<ChunkMeshTextureInfoulv*>(chunk->data);
            info->mapType = mesh->textureInfoMapType;
            std::memcpy(info->values, mesh->textureInfo, sizeof(info->values));
        }
    }
    if (ok && mesh->vertexFlagCount > 0 && mesh->vertexFlags) {
        Chunkulv* chunk = AddPart(triangles, POINT_FLAG_ARRAY);
        if ((ok = chunk != nullptr)) {
            auto* array = static_cast<ChunkFlagArrayulv*>(chunk->data);
            array->flags = CopyOf(mesh->vertexFlags, mesh->vertexFlagCount);
            array->count = array->flags ? mesh->vertexFlagCount : 0;
        }
    }
    if (ok) {
        Chunkulv* chunk = AddPart(triangles, MESH_MATRIX);
        if ((ok = chunk != nullptr)) std::memcpy(chunk->data, mesh->localMatrix, sizeof(mesh->localMatrix));
    }
    if (ok) {
        Chunkulv* chunk = AddPart(triangles, MESH_COLOR);
        if ((ok = chunk != nullptr)) *static_cast<uint8_t*>(chunk->data) = mesh->meshColor;
    }
    if (ok && mesh->faceCount > 0 && mesh->faces) {
        Chunkulv* faces = AddPart(triangles, FACE_ARRAY);
        if ((ok = faces != nullptr)) {
            auto* array = static_cast<ChunkFaceArrayulv*>(faces->data);
            array->faces = CopyOf(mesh->faces, mesh->faceCount);
            array->count = array->faces ? mesh->faceCount : 0;
            for (uint32_t g = 0; ok && mesh->materialGroups && g < mesh->materialGroupCount; ++g) {
                const MeshMaterialGroupulv& group = mesh->materialGroups[g];
                Chunkulv* chunk = AddPart(faces, MSH_MAT_GROUP);
                if (!(ok = chunk != nullptr)) break;
                auto* entry = static_cast<ChunkMatGroupulv*>(chunk->data);
                char groupName[sizeof(group.name)];
                CopyFixedNameulv(groupName, sizeof(groupName), group.name);
                entry->name = DuplicateStringulv(groupName);
                entry->faces = CopyOf(group.faces, group.faceCount);
                entry->count = entry->faces ? group.faceCount : 0;
            }
            if (ok && mesh->smoothingGroups) {
                Chunkulv* chunk = AddPart(faces, SMOOTH_GROUP);
                if ((ok = chunk != nullptr)) {
                    auto* groups = static_cast<ChunkSmoothGroupulv*>(chunk->data);
                    groups->groups = CopyOf(mesh->smoothingGroups, mesh->faceCount);
                    groups->count = groups->groups ? mesh->faceCount : 0;
                }
            }
            if (ok && mesh->hasBoxMap) {
                Chunkulv* chunk = AddPart(faces, MSH_BOXMAP);
                if ((ok = chunk != nullptr)) {
                    auto* names = static_cast<ChunkBoxMapulv*>(chunk->data);
                    for (int i = 0; i < 6; ++i) {
                        char boxName[17];
                        CopyFixedNameulv(boxName, sizeof(boxName), mesh->boxMap[i]);
                        names->names[i] = DuplicateStringulv(boxName);
                    }
                }
            }
        }
    }
    const bool hasProcedural = mesh->proceduralData && mesh->proceduralDataSize > 0;
    if (ok && hasProcedural) {
        Chunkulv* chunk = AddPart(triangles, PROC_NAME);
        if ((ok = chunk != nullptr)) {
            char procName[sizeof(mesh->proceduralName)];
            CopyFixedNameulv(procName, sizeof(procName), mesh->proceduralName);
            static_cast<ChunkStringulv*>(chunk->data)->text = DuplicateStringulv(procName);
        }
        Chunkulv* block = ok ? AddPart(triangles, PROC_DATA) : nullptr;
        if ((ok = block != nullptr)) {
            auto* data = static_cast<ChunkBlockulv*>(block->data);
            data->bytes = CopyOf(mesh->proceduralData, mesh->proceduralDataSize);
            data->size = data->bytes ? mesh->proceduralDataSize : 0;
        }
    }
    struct Flag {
        uint32_t tag;
        bool set;
    };
    const Flag flags[] = {{OBJ_HIDDEN, mesh->hidden != 0},
                          {OBJ_VIS_LOFTER, mesh->visibleInLofter != 0},
                          {OBJ_MATTE, mesh->matte != 0},
                          {OBJ_DOESNT_CAST, mesh->castsNoShadows != 0},
                          {OBJ_FAST, mesh->fastDisplay != 0},
                          {OBJ_DONT_RCVSHADOW, mesh->receivesNoShadows != 0},
                          {OBJ_FROZEN, mesh->frozen != 0},
                          {OBJ_PROCEDURAL, mesh->procedural == 1 && hasProcedural}};
    for (const Flag& flag : flags)
        if (ok && flag.set) ok = AddPart(object, flag.tag) != nullptr;
    if (ok && xdata) {
        InsertChildChunkulv(triangles, xdata);
        xdata = nullptr;
    }
    ReleaseChunkulv(&xdata);
}
