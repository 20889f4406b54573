#include "sdk/formats/ulv/toolkit/QelUlvEdit.h"

#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cstdio>
#include <string>

using namespace UlvTag;

namespace {

constexpr unsigned kObjectKinds = (1u << kUlvMeshFile) | (1u << kUlvProjectFile);
constexpr unsigned kMaterialKinds = kObjectKinds | (1u << kUlvMaterialLibrary);

// 2 for a null database, 5 without root, 6 for a kind outside the mask.
bool CheckDatabase(Databaseulv* database, unsigned kinds)
{
    if (IsErrorPendingulv()) return false;
    if (!database) {
        PushErrorulv(kUlvErrInvalidArg);
        return false;
    }
    if (!database->root) {
        PushErrorulv(kUlvErrInvalidDatabase);
        return false;
    }
    if (!(kinds & (1u << GetDatabaseTypeulv(database)))) {
        PushErrorulv(kUlvErrWrongDatabase);
        return false;
    }
    return true;
}

// Both databases usable, and not one database: a copy onto itself would delete its own source.
bool CheckPair(Databaseulv* destination, Databaseulv* source, unsigned kinds)
{
    if (!CheckDatabase(destination, kinds) || !CheckDatabase(source, kinds)) return false;
    if (destination == source) {
        PushErrorulv(kUlvErrInvalidArg);
        return false;
    }
    return true;
}

uint32_t TargetTagOf(uint32_t tag)
{
    return tag == CAMERA_NODE_TAG ? TARGET_NODE_TAG : tag == SPOTLIGHT_NODE_TAG ? L_TARGET_NODE_TAG : 0;
}

// The NODE_HDR name of a key-framer node; empty when it has none.
std::string NodeName(Chunkulv* node)
{
    Chunkulv* header = FindDirectChildulv(node, NODE_HDR);
    const auto* record = header ? static_cast<const ChunkNodeHdrulv*>(ReadChunkDataulv(header)) : nullptr;
    return record && record->name ? std::string(record->name) : std::string();
}

Chunkulv* KeyFramerOf(Databaseulv* database)
{
    Chunkulv* keyFramer = FindDirectChildulv(database->root, KFDATA);
    if (!keyFramer) keyFramer = AddDataChildulv(database->root, KFDATA);
    return keyFramer;
}

// Deep copy of the chunk as the container's child.
void InsertCopy(Chunkulv* container, Chunkulv* chunk)
{
    Chunkulv* copy = nullptr;
    CopyChunkulv(chunk, &copy);
    if (IsErrorPendingulv() || !copy) {
        ReleaseChunkulv(&copy);
        return;
    }
    InsertChildChunkulv(container, copy);
}

// Deletes the chunk and forgets every directory of the database: in a file as read, objects, materials
// and key-framer nodes may sit inside one another, so each directory may hold a chunk that went.
void DeleteAndForget(Databaseulv* database, Chunkulv* chunk)
{
    DeleteChunkulv(chunk);
    MarkObjectDirectoryDirtyulv(database);
    MarkMaterialDirectoryDirtyulv(database);
    MarkKeyNodeDirectoryDirtyulv(database);
}

void DeleteKeyNode(Databaseulv* database, Chunkulv* node)
{
    if (!node) return;
    DeleteAndForget(database, node);
}

} // namespace

void DeleteObjectByNameulv(Databaseulv* database, const char* name)
{
    if (!name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!CheckDatabase(database, kObjectKinds)) return;
    Chunkulv* object = nullptr;
    FindNamedObjectulv(database, name, &object);
    if (IsErrorPendingulv()) return;
    if (object) DeleteAndForget(database, object);
    MarkObjectDirectoryDirtyulv(database);
}

void DeleteObjectByIndexulv(Databaseulv* database, uint32_t tag, uint32_t index)
{
    if (!CheckDatabase(database, kObjectKinds)) return;
    Chunkulv* object = FindObjectByIndexulv(database, tag, index);
    if (!object || IsErrorPendingulv()) return;
    DeleteAndForget(database, object);
}

namespace {

void CopyObject(Databaseulv* destination, Chunkulv* object)
{
    if (!object || IsErrorPendingulv()) return;
    const char* text = GetChunkTextulv(object);
    const std::string name(text ? text : "");
    Chunkulv* data = GetMeshDataChunkulv(destination);
    if (!data || IsErrorPendingulv()) return;
    DeleteObjectByNameulv(destination, name.c_str());
    if (IsErrorPendingulv()) return;
    InsertCopy(data, object);
    MarkObjectDirectoryDirtyulv(destination);
}

} // namespace

void CopyObjectByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    if (!name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!CheckPair(destination, source, kObjectKinds)) return;
    Chunkulv* object = nullptr;
    FindNamedObjectulv(source, name, &object);
    CopyObject(destination, object);
}

void CopyObjectByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t tag, uint32_t index)
{
    if (!CheckPair(destination, source, kObjectKinds)) return;
    CopyObject(destination, FindObjectByIndexulv(source, tag, index));
}

void DeleteKeyNodeByNameulv(Databaseulv* database, const char* name, uint32_t tag)
{
    if (!name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!CheckDatabase(database, kObjectKinds)) return;
    DeleteKeyNode(database, FindKeyNodeByNameulv(database, name, tag));
    MarkKeyNodeDirectoryDirtyulv(database);
    if (const uint32_t target = TargetTagOf(tag); target && !IsErrorPendingulv())
        DeleteKeyNode(database, FindKeyNodeByNameulv(database, name, target));
}

void DeleteKeyNodeByIndexulv(Databaseulv* database, uint32_t index, uint32_t tag)
{
    if (!CheckDatabase(database, kObjectKinds)) return;
    Chunkulv* node = FindKeyNodeByIndexulv(database, index, tag);
    if (!node || IsErrorPendingulv()) return;
    if (const uint32_t target = TargetTagOf(tag)) {
        const std::string name = NodeName(node);
        DeleteKeyNode(database, FindKeyNodeByNameulv(database, name.c_str(), target));
        if (IsErrorPendingulv()) return;
    }
    DeleteKeyNode(database, node);
}

void CopyKeyNodeByNameulv(Databaseulv* destination, Databaseulv* source, const char* name, uint32_t tag)
{
    if (!name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!CheckPair(destination, source, kObjectKinds)) return;
    Chunkulv* node = FindKeyNodeByNameulv(source, name, tag);
    if (!node || IsErrorPendingulv()) return;
    Chunkulv* keyFramer = KeyFramerOf(destination);
    if (!keyFramer || IsErrorPendingulv()) return;
    const std::string kept(name);
    DeleteKeyNodeByNameulv(destination, kept.c_str(), tag);
    if (const uint32_t target = TargetTagOf(tag); target && !IsErrorPendingulv())
        CopyKeyNodeByNameulv(destination, source, kept.c_str(), target);
    if (IsErrorPendingulv()) return;
    InsertCopy(keyFramer, node);
    MarkKeyNodeDirectoryDirtyulv(destination);
}

void CopyKeyNodeByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index, uint32_t tag)
{
    if (!CheckPair(destination, source, kObjectKinds)) return;
    Chunkulv* node = FindKeyNodeByIndexulv(source, index, tag);
    if (!node || IsErrorPendingulv()) return;
    Chunkulv* keyFramer = KeyFramerOf(destination);
    if (!keyFramer || IsErrorPendingulv()) return;
    const std::string name = NodeName(node);
    if (tag == OBJECT_NODE_TAG) {
        // The directory knows an instanced object node as name.instance.
        char full[50];
        const char* instance = GetChunkTextulv(FindDirectChildulv(node, INSTANCE_NAME));
        if (instance && instance[0])
            std::snprintf(full, sizeof full, "%s.%s", name.c_str(), instance);
        else
            std::snprintf(full, sizeof full, "%s", name.c_str());
        DeleteKeyNodeByNameulv(destination, full, tag);
    } else {
        DeleteKeyNodeByNameulv(destination, name.c_str(), tag);
        if (const uint32_t target = TargetTagOf(tag); target && !IsErrorPendingulv())
            CopyKeyNodeByNameulv(destination, source, name.c_str(), target);
    }
    if (IsErrorPendingulv()) return;
    InsertCopy(keyFramer, node);
    MarkKeyNodeDirectoryDirtyulv(destination);
}

void DeleteMaterialByNameulv(Databaseulv* database, const char* name)
{
    if (IsErrorPendingulv()) return;
    Chunkulv* entry = nullptr;
    FindMaterialulv(database, name, &entry);
    if (IsErrorPendingulv()) return;
    if (entry) DeleteAndForget(database, entry);
    MarkMaterialDirectoryDirtyulv(database);
}

void DeleteMaterialByIndexulv(Databaseulv* database, uint32_t index)
{
    if (IsErrorPendingulv()) return;
    Chunkulv* entry = FindMaterialByIndexulv(database, index);
    if (!entry || IsErrorPendingulv()) return;
    DeleteAndForget(database, entry);
}

namespace {

void CopyMaterial(Databaseulv* destination, Chunkulv* entry, const std::string& name)
{
    Chunkulv* container = GetDatabaseTypeulv(destination) == kUlvMaterialLibrary ? destination->root
                                                                                  : GetMeshDataChunkulv(destination);
    if (!container || IsErrorPendingulv()) return;
    DeleteMaterialByNameulv(destination, name.c_str());
    if (IsErrorPendingulv()) return;
    InsertCopy(container, entry);
    MarkMaterialDirectoryDirtyulv(destination);
}

} // namespace

void CopyMaterialByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    if (!name) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!CheckPair(destination, source, kMaterialKinds)) return;
    Chunkulv* entry = nullptr;
    FindMaterialulv(source, name, &entry);
    if (!entry || IsErrorPendingulv()) return;
    CopyMaterial(destination, entry, name);
}

void CopyMaterialByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    if (!CheckPair(destination, source, kMaterialKinds)) return;
    Chunkulv* entry = FindMaterialByIndexulv(source, index);
    if (!entry || IsErrorPendingulv()) return;
    Chunkulv* nameChunk = FindDirectChildulv(entry, MAT_NAME);
    if (!nameChunk) {
        PushErrorulv(kUlvErrInvalidChunk);
        return;
    }
    const char* name = GetChunkTextulv(nameChunk);
    if (IsErrorPendingulv()) return;
    CopyMaterial(destination, entry, name ? name : "");
}

void CopyMeshByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyObjectByNameulv(destination, source, name);
}
void CopyMeshByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyObjectByIndexulv(destination, source, N_TRI_OBJECT, index);
}
void DeleteMeshByNameulv(Databaseulv* database, const char* name) { DeleteObjectByNameulv(database, name); }
void DeleteMeshByIndexulv(Databaseulv* database, uint32_t index) { DeleteObjectByIndexulv(database, N_TRI_OBJECT, index); }
void CopyOmnilightByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyObjectByNameulv(destination, source, name);
}
void CopyOmnilightByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyObjectByIndexulv(destination, source, N_DIRECT_LIGHT, index);
}
void DeleteOmnilightByNameulv(Databaseulv* database, const char* name) { DeleteObjectByNameulv(database, name); }
void DeleteOmnilightByIndexulv(Databaseulv* database, uint32_t index)
{
    DeleteObjectByIndexulv(database, N_DIRECT_LIGHT, index);
}
void CopySpotlightByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyObjectByNameulv(destination, source, name);
}
void CopySpotlightByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyObjectByIndexulv(destination, source, DL_SPOTLIGHT, index);
}
void DeleteSpotlightByNameulv(Databaseulv* database, const char* name) { DeleteObjectByNameulv(database, name); }
void DeleteSpotlightByIndexulv(Databaseulv* database, uint32_t index)
{
    DeleteObjectByIndexulv(database, DL_SPOTLIGHT, index);
}
void CopyCameraByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyObjectByNameulv(destination, source, name);
}
void CopyCameraByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyObjectByIndexulv(destination, source, N_CAMERA, index);
}
void DeleteCameraByNameulv(Databaseulv* database, const char* name) { DeleteObjectByNameulv(database, name); }
void DeleteCameraByIndexulv(Databaseulv* database, uint32_t index) { DeleteObjectByIndexulv(database, N_CAMERA, index); }

void DeleteCameraMotionByIndexulv(Databaseulv* database, uint32_t index)
{
    DeleteKeyNodeByIndexulv(database, index, CAMERA_NODE_TAG);
}
void DeleteCameraMotionByNameulv(Databaseulv* database, const char* name)
{
    DeleteKeyNodeByNameulv(database, name, CAMERA_NODE_TAG);
}
void CopyCameraMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyKeyNodeByIndexulv(destination, source, index, CAMERA_NODE_TAG);
}
void CopyCameraMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyKeyNodeByNameulv(destination, source, name, CAMERA_NODE_TAG);
}
void DeleteObjectMotionByIndexulv(Databaseulv* database, uint32_t index)
{
    DeleteKeyNodeByIndexulv(database, index, OBJECT_NODE_TAG);
}
void DeleteObjectMotionByNameulv(Databaseulv* database, const char* name)
{
    DeleteKeyNodeByNameulv(database, name, OBJECT_NODE_TAG);
}
void CopyObjectMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyKeyNodeByIndexulv(destination, source, index, OBJECT_NODE_TAG);
}
void CopyObjectMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyKeyNodeByNameulv(destination, source, name, OBJECT_NODE_TAG);
}
void DeleteOmnilightMotionByIndexulv(Databaseulv* database, uint32_t index)
{
    DeleteKeyNodeByIndexulv(database, index, LIGHT_NODE_TAG);
}
void DeleteOmnilightMotionByNameulv(Databaseulv* database, const char* name)
{
    DeleteKeyNodeByNameulv(database, name, LIGHT_NODE_TAG);
}
void CopyOmnilightMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyKeyNodeByIndexulv(destination, source, index, LIGHT_NODE_TAG);
}
void CopyOmnilightMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyKeyNodeByNameulv(destination, source, name, LIGHT_NODE_TAG);
}
void DeleteSpotlightMotionByIndexulv(Databaseulv* database, uint32_t index)
{
    DeleteKeyNodeByIndexulv(database, index, SPOTLIGHT_NODE_TAG);
}
void DeleteSpotlightMotionByNameulv(Databaseulv* database, const char* name)
{
    DeleteKeyNodeByNameulv(database, name, SPOTLIGHT_NODE_TAG);
}
void CopySpotlightMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index)
{
    CopyKeyNodeByIndexulv(destination, source, index, SPOTLIGHT_NODE_TAG);
}
void CopySpotlightMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name)
{
    CopyKeyNodeByNameulv(destination, source, name, SPOTLIGHT_NODE_TAG);
}
