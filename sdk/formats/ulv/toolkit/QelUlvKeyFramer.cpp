#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include <cstring>

using namespace UlvTag;

namespace {

constexpr unsigned kMotionKinds = (1u << kUlvMeshFile) | (1u << kUlvProjectFile);

void FreeKeyTrack(KeyTrackulv& track)
{
    QelFreeAndClear(track.keys);
    QelFreeAndClear(track.values);
}

// Sizes a track for count keys, every value set to the defaults; a count of 0 leaves it alone.
void SizeKeyTrack(KeyTrackulv& track, uint32_t count, uint32_t floats, const float* defaults)
{
    if (count == 0 || IsErrorPendingulv()) return;
    FreeKeyTrack(track);
    track.flags = 0;
    track.keyCount = 0;
    track.keys = static_cast<KeyHeaderulv*>(QelCalloc(count, sizeof(KeyHeaderulv)));
    track.values = static_cast<float*>(QelMalloc(size_t(count) * floats * sizeof(float)));
    if (!track.keys || !track.values) {
        FreeKeyTrack(track);
        PushErrorulv(kUlvErrNoMem);
        return;
    }
    for (uint32_t k = 0; k < count; ++k) std::memcpy(track.values + size_t(k) * floats, defaults, floats * sizeof(float));
    track.keyCount = count;
}

// Copies the keys and values of a track chunk into the record's track.
void CopyFromChunk(KeyTrackulv& track, Chunkulv* chunk, uint32_t floats)
{
    FreeKeyTrack(track);
    track.keyCount = 0;
    track.flags = 0;
    const auto* data = chunk ? static_cast<const ChunkTrackulv*>(ReadChunkDataulv(chunk)) : nullptr;
    if (!data || IsErrorPendingulv()) return;
    track.flags = data->header.flags;
    const uint32_t count = data->keys ? data->header.keyCount : 0;
    if (count) {
        track.keys = static_cast<KeyHeaderulv*>(QelMalloc(size_t(count) * sizeof(KeyHeaderulv)));
        track.values = static_cast<float*>(QelCalloc(size_t(count) * floats, sizeof(float)));
        if (!track.keys || !track.values) {
            FreeKeyTrack(track);
            PushErrorulv(kUlvErrNoMem);
            return;
        }
        std::memcpy(track.keys, data->keys, size_t(count) * sizeof(KeyHeaderulv));
        if (data->values) std::memcpy(track.values, data->values, size_t(count) * floats * sizeof(float));
        track.keyCount = count;
    }
    UnloadChunkDataulv(chunk);
}

// Adds a track chunk with copies of the keys and values (floats per key, or name slots).
Chunkulv* AddTrackChunk(Chunkulv* node, uint32_t tag, uint32_t count, uint16_t flags, const KeyHeaderulv* keys,
                        const void* values, size_t valueBytes)
{
    if (IsErrorPendingulv()) return nullptr;
    Chunkulv* chunk = AddDataChildulv(node, tag);
    if (!chunk) return nullptr;
    auto* track = static_cast<ChunkTrackulv*>(chunk->data);
    track->header = {flags, 0, 0, count};
    track->keys = static_cast<KeyHeaderulv*>(QelMalloc(size_t(count) * sizeof(KeyHeaderulv)));
    if (track->keys) std::memcpy(track->keys, keys, size_t(count) * sizeof(KeyHeaderulv));
    if (valueBytes) {
        track->values = QelMalloc(size_t(count) * valueBytes);
        if (track->values) std::memcpy(track->values, values, size_t(count) * valueBytes);
    }
    if (!track->keys || (valueBytes && !track->values)) {
        track->header.keyCount = 0;
        PushErrorulv(kUlvErrNoMem);
    }
    return chunk;
}

void AddFloatTrack(Chunkulv* node, uint32_t tag, const KeyTrackulv& track, uint32_t floats)
{
    if (track.keyCount > 0 && track.keys && track.values)
        AddTrackChunk(node, tag, track.keyCount, track.flags, track.keys, track.values, floats * sizeof(float));
}

void ReadHeaderPart(Chunkulv* node, char* name, char* parent, uint16_t* flags1, uint16_t* flags2)
{
    Chunkulv* header = FindFirstulv(node, NODE_HDR);
    const auto* data = header ? static_cast<const ChunkNodeHdrulv*>(ReadChunkDataulv(header)) : nullptr;
    // A node without NODE_HDR reads with an empty header part.
    CopyFixedNameulv(name, 11, data ? data->name : "");
    if (flags1) *flags1 = data ? data->flags1 : 0;
    if (flags2) *flags2 = data ? data->flags2 : 0;
    if (parent) ReadParentNameulv(header, parent, 23);
}

void ReadTargetPart(Chunkulv* target, char* parent, KeyTrackulv& track, uint16_t* flags1, uint16_t* flags2)
{
    parent[0] = '\0';
    *flags1 = *flags2 = 0;
    if (!target) return;
    Chunkulv* header = FindFirstulv(target, NODE_HDR);
    if (const auto* data = header ? static_cast<const ChunkNodeHdrulv*>(ReadChunkDataulv(header)) : nullptr) {
        *flags1 = data->flags1;
        *flags2 = data->flags2;
    }
    ReadParentNameulv(header, parent, 24);
    CopyFromChunk(track, FindFirstulv(target, POS_TRACK_TAG), 3);
}

Chunkulv* NewNode(Chunkulv* keyFramer, uint32_t tag, const char* name, uint16_t flags1, uint16_t flags2,
                  const char* parentName)
{
    Chunkulv* node = AddNewChunkulv(tag, keyFramer);
    if (!node) return nullptr;
    AddNodeIdulv(node);
    AddNodeHeaderulv(name, flags1, flags2, parentName, node);
    return IsErrorPendingulv() ? nullptr : node;
}

void Attach(Chunkulv* node, Chunkulv*& xdata)
{
    if (node && xdata && !IsErrorPendingulv()) {
        InsertChildChunkulv(node, xdata);
        xdata = nullptr;
    }
    ReleaseChunkulv(&xdata);
}

template <typename Motion> void CutNames(const Motion* motion, char* name, char* parent)
{
    CopyFixedNameulv(name, 11, motion->name);
    CopyFixedNameulv(parent, 23, motion->parentName);
}

// A camera or spotlight node made anew with its target: the old node's and old target's extra data
// are taken over, and a target node is made when the motion has target keys.
struct TargetedNode {
    Chunkulv* node = nullptr;
    Chunkulv* xdata = nullptr;
    Chunkulv* target = nullptr;
    Chunkulv* targetXData = nullptr;
};

// False, with nothing done, for a file without a key framer.
template <typename Motion>
bool NewTargetedNode(Databaseulv* database, const Motion* motion, uint32_t nodeTag, uint32_t targetTag, int camera,
                     TargetedNode& made)
{
    char name[11], parent[23], targetParent[24];
    CutNames(motion, name, parent);
    CopyFixedNameulv(targetParent, sizeof(targetParent), motion->targetParentName);
    Chunkulv* keyFramer = nullptr;
    GetKeyFramerChunkulv(database->root, &keyFramer);
    if (!keyFramer) return false;
    TakeOverNodeXDataulv(database, name, targetTag, &made.targetXData);
    TakeOverNodeXDataulv(database, name, nodeTag, &made.xdata);
    MarkKeyNodeDirectoryDirtyulv(database);
    if (motion->target.keyCount > 0 && motion->target.keys && motion->target.values)
        made.target = AddTargetNodeulv(targetParent, motion->target.keyCount, motion->target.flags, motion->target.keys,
                                       motion->target.values, name, motion->targetFlags1, motion->targetFlags2, camera,
                                       keyFramer);
    made.node = NewNode(keyFramer, nodeTag, name, motion->flags1, motion->flags2, parent);
    return true;
}

} // namespace

// ---- Records -------------------------------------------------------------------------------------

void InitCameraMotionulv(CameraMotionulv** motion, uint32_t positionKeys, uint32_t fovKeys, uint32_t rollKeys,
                         uint32_t targetKeys)
{
    if (!motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*motion) {
        *motion = static_cast<CameraMotionulv*>(QelCalloc(1, sizeof(CameraMotionulv)));
        if (!*motion) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    CameraMotionulv* record = *motion;
    static constexpr float kZero[4] = {0, 0, 0, 0};
    static constexpr float kFov = 60.0f;
    SizeKeyTrack(record->position, positionKeys, 3, kZero);
    SizeKeyTrack(record->fieldOfView, fovKeys, 1, &kFov);
    SizeKeyTrack(record->roll, rollKeys, 1, kZero);
    SizeKeyTrack(record->target, targetKeys, 3, kZero);
}

void InitObjectMotionulv(ObjectMotionulv** motion, uint32_t positionKeys, uint32_t rotationKeys, uint32_t scaleKeys,
                         uint32_t morphKeys, uint32_t hideKeys)
{
    if (!motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*motion) {
        *motion = static_cast<ObjectMotionulv*>(QelCalloc(1, sizeof(ObjectMotionulv)));
        if (!*motion) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
        (*motion)->morphSmoothing = 24.0f;
    }
    ObjectMotionulv* record = *motion;
    static constexpr float kZero[4] = {0, 0, 0, 0};
    static constexpr float kRotation[4] = {0, 0, 0, 1};
    static constexpr float kScale[3] = {1, 1, 1};
    SizeKeyTrack(record->position, positionKeys, 3, kZero);
    SizeKeyTrack(record->rotation, rotationKeys, 4, kRotation);
    SizeKeyTrack(record->scale, scaleKeys, 3, kScale);
    if (morphKeys && !IsErrorPendingulv()) {
        QelFreeAndClear(record->morph.keys);
        QelFreeAndClear(record->morph.names);
        record->morph.keyCount = 0;
        record->morph.flags = 0;
        record->morph.keys = static_cast<KeyHeaderulv*>(QelCalloc(morphKeys, sizeof(KeyHeaderulv)));
        record->morph.names = static_cast<char(*)[13]>(QelCalloc(morphKeys, 13));
        if (!record->morph.keys || !record->morph.names) {
            QelFreeAndClear(record->morph.keys);
            QelFreeAndClear(record->morph.names);
            PushErrorulv(kUlvErrNoMem);
        } else {
            for (uint32_t k = 0; k < morphKeys; ++k) std::strcpy(record->morph.names[k], " ");
            record->morph.keyCount = morphKeys;
        }
    }
    if (hideKeys && !IsErrorPendingulv()) {
        QelFreeAndClear(record->hide.keys);
        record->hide.flags = 0;
        record->hide.keys = static_cast<KeyHeaderulv*>(QelCalloc(hideKeys, sizeof(KeyHeaderulv)));
        record->hide.keyCount = record->hide.keys ? hideKeys : 0;
        if (!record->hide.keys) PushErrorulv(kUlvErrNoMem);
    }
}

void InitOmnilightMotionulv(OmnilightMotionulv** motion, uint32_t positionKeys, uint32_t colorKeys)
{
    if (!motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*motion) {
        *motion = static_cast<OmnilightMotionulv*>(QelCalloc(1, sizeof(OmnilightMotionulv)));
        if (!*motion) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    static constexpr float kZero[3] = {0, 0, 0};
    static constexpr float kWhite[3] = {1, 1, 1};
    SizeKeyTrack((*motion)->position, positionKeys, 3, kZero);
    SizeKeyTrack((*motion)->color, colorKeys, 3, kWhite);
}

void InitSpotlightMotionulv(SpotlightMotionulv** motion, uint32_t positionKeys, uint32_t colorKeys,
                            uint32_t hotspotKeys, uint32_t falloffKeys, uint32_t rollKeys, uint32_t targetKeys)
{
    if (!motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*motion) {
        *motion = static_cast<SpotlightMotionulv*>(QelCalloc(1, sizeof(SpotlightMotionulv)));
        if (!*motion) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    SpotlightMotionulv* record = *motion;
    static constexpr float kZero[3] = {0, 0, 0};
    static constexpr float kCone = 90.0f;
    SizeKeyTrack(record->position, positionKeys, 3, kZero);
    SizeKeyTrack(record->color, colorKeys, 3, kZero);
    SizeKeyTrack(record->hotspot, hotspotKeys, 1, &kCone);
    SizeKeyTrack(record->falloff, falloffKeys, 1, &kCone);
    SizeKeyTrack(record->roll, rollKeys, 1, kZero);
    SizeKeyTrack(record->target, targetKeys, 3, kZero);
}

void ReleaseCameraMotionulv(CameraMotionulv** motion)
{
    if (!motion || !*motion) return;
    for (KeyTrackulv* track : {&(*motion)->position, &(*motion)->fieldOfView, &(*motion)->roll, &(*motion)->target})
        FreeKeyTrack(*track);
    QelFreeAndClear(*motion);
}

void ReleaseObjectMotionulv(ObjectMotionulv** motion)
{
    if (!motion || !*motion) return;
    for (KeyTrackulv* track : {&(*motion)->position, &(*motion)->rotation, &(*motion)->scale}) FreeKeyTrack(*track);
    QelFree((*motion)->morph.keys);
    QelFree((*motion)->morph.names);
    QelFree((*motion)->hide.keys);
    QelFreeAndClear(*motion);
}

void ReleaseOmnilightMotionulv(OmnilightMotionulv** motion)
{
    if (!motion || !*motion) return;
    FreeKeyTrack((*motion)->position);
    FreeKeyTrack((*motion)->color);
    QelFreeAndClear(*motion);
}

void ReleaseSpotlightMotionulv(SpotlightMotionulv** motion)
{
    if (!motion || !*motion) return;
    for (KeyTrackulv* track : {&(*motion)->position, &(*motion)->color, &(*motion)->hotspot, &(*motion)->falloff,
                               &(*motion)->roll, &(*motion)->target})
        FreeKeyTrack(*track);
    QelFreeAndClear(*motion);
}

// ---- Reading -------------------------------------------------------------------------------------

void ReadCameraMotionulv(Chunkulv* node, Chunkulv* target, CameraMotionulv** motion)
{
    if (!node || !motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    InitCameraMotionulv(motion, 0, 0, 0, 0);
    if (IsErrorPendingulv()) return;
    CameraMotionulv* record = *motion;
    ReadHeaderPart(node, record->name, record->parentName, &record->flags1, &record->flags2);
    CopyFromChunk(record->position, FindFirstulv(node, POS_TRACK_TAG), 3);
    CopyFromChunk(record->fieldOfView, FindFirstulv(node, FOV_TRACK_TAG), 1);
    CopyFromChunk(record->roll, FindFirstulv(node, ROLL_TRACK_TAG), 1);
    FreeKeyTrack(record->target);
    record->target.keyCount = 0;
    ReadTargetPart(target, record->targetParentName, record->target, &record->targetFlags1, &record->targetFlags2);
}

void ReadSpotlightMotionulv(Chunkulv* node, Chunkulv* target, SpotlightMotionulv** motion)
{
    if (!node || !motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    InitSpotlightMotionulv(motion, 0, 0, 0, 0, 0, 0);
    if (IsErrorPendingulv()) return;
    SpotlightMotionulv* record = *motion;
    ReadHeaderPart(node, record->name, record->parentName, &record->flags1, &record->flags2);
    CopyFromChunk(record->position, FindFirstulv(node, POS_TRACK_TAG), 3);
    CopyFromChunk(record->color, FindFirstulv(node, COL_TRACK_TAG), 3);
    CopyFromChunk(record->hotspot, FindFirstulv(node, HOT_TRACK_TAG), 1);
    CopyFromChunk(record->falloff, FindFirstulv(node, FALL_TRACK_TAG), 1);
    CopyFromChunk(record->roll, FindFirstulv(node, ROLL_TRACK_TAG), 1);
    FreeKeyTrack(record->target);
    record->target.keyCount = 0;
    ReadTargetPart(target, record->targetParentName, record->target, &record->targetFlags1, &record->targetFlags2);
}

void ReadOmnilightMotionulv(Chunkulv* node, OmnilightMotionulv** motion)
{
    if (!node || !motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    InitOmnilightMotionulv(motion, 0, 0);
    if (IsErrorPendingulv()) return;
    OmnilightMotionulv* record = *motion;
    ReadHeaderPart(node, record->name, record->parentName, &record->flags1, &record->flags2);
    CopyFromChunk(record->position, FindFirstulv(node, POS_TRACK_TAG), 3);
    CopyFromChunk(record->color, FindFirstulv(node, COL_TRACK_TAG), 3);
}

void ReadObjectMotionulv(Chunkulv* node, ObjectMotionulv** motion)
{
    if (!node || !motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (node->tag != OBJECT_NODE_TAG) {
        PushErrorulv(kUlvErrWrongObject);
        return;
    }
    if (*motion) {
        ReleaseObjectMotionulv(motion);
    }
    InitObjectMotionulv(motion, 0, 0, 0, 0, 0);
    if (IsErrorPendingulv()) return;
    ObjectMotionulv* record = *motion;
    ReadHeaderPart(node, record->name, record->parentName, &record->flags1, &record->flags2);
    CopyFixedNameulv(record->instanceName, sizeof(record->instanceName), GetChunkTextulv(FindFirstulv(node, INSTANCE_NAME)));
    if (Chunkulv* pivot = FindFirstulv(node, PIVOT))
        if (const void* data = ReadChunkDataulv(pivot)) std::memcpy(record->pivot, data, sizeof(record->pivot));
    if (Chunkulv* box = FindFirstulv(node, BOUNDBOX))
        if (const void* data = ReadChunkDataulv(box)) std::memcpy(record->boundingBox, data, sizeof(record->boundingBox));
    record->morphSmoothing = 0.0f;
    if (Chunkulv* smooth = FindFirstulv(node, MORPH_SMOOTH))
        if (const auto* data = static_cast<const float*>(ReadChunkDataulv(smooth))) record->morphSmoothing = *data;
    CopyFromChunk(record->position, FindFirstulv(node, POS_TRACK_TAG), 3);
    CopyFromChunk(record->rotation, FindFirstulv(node, ROT_TRACK_TAG), 4);
    CopyFromChunk(record->scale, FindFirstulv(node, SCL_TRACK_TAG), 3);
    if (Chunkulv* morph = FindFirstulv(node, MORPH_TRACK_TAG)) {
        auto* data = static_cast<ChunkTrackulv*>(ReadChunkDataulv(morph));
        if (data && data->keys && data->values) {
            record->morph.flags = data->header.flags;
            record->morph.keyCount = data->header.keyCount;
            record->morph.keys = data->keys;
            record->morph.names = static_cast<char(*)[13]>(data->values);
            data->keys = nullptr;
            data->values = nullptr;
            data->header.keyCount = 0;
        }
        UnloadChunkDataulv(morph);
    }
    if (Chunkulv* hide = FindFirstulv(node, HIDE_TRACK_TAG)) {
        auto* data = static_cast<ChunkTrackulv*>(ReadChunkDataulv(hide));
        if (data && data->keys) {
            record->hide.flags = data->header.flags;
            record->hide.keyCount = data->header.keyCount;
            record->hide.keys = data->keys;
            data->keys = nullptr;
            data->header.keyCount = 0;
        }
        UnloadChunkDataulv(hide);
    }
}

void FindKeyNodeInTreeulv(Databaseulv* database, const char* name, uint32_t tag, Chunkulv** node)
{
    if (!database || !name || !node) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    // The first node of the tag with that NODE_HDR name, through the database's name index.
    *node = FindKeyNodeByHeaderNameulv(database, name, tag);
}

void GetCameraMotionByNameulv(Databaseulv* database, const char* name, CameraMotionulv** motion)
{
    Chunkulv* node = nullptr;
    Chunkulv* target = nullptr;
    FindKeyNodeInTreeulv(database, name, CAMERA_NODE_TAG, &node);
    if (!node) return;
    FindKeyNodeInTreeulv(database, name, TARGET_NODE_TAG, &target);
    ReadCameraMotionulv(node, target, motion);
}

void GetSpotlightMotionByNameulv(Databaseulv* database, const char* name, SpotlightMotionulv** motion)
{
    Chunkulv* node = nullptr;
    Chunkulv* target = nullptr;
    FindKeyNodeInTreeulv(database, name, SPOTLIGHT_NODE_TAG, &node);
    if (!node) return;
    FindKeyNodeInTreeulv(database, name, L_TARGET_NODE_TAG, &target);
    ReadSpotlightMotionulv(node, target, motion);
}

void GetOmnilightMotionByNameulv(Databaseulv* database, const char* name, OmnilightMotionulv** motion)
{
    Chunkulv* node = nullptr;
    FindKeyNodeInTreeulv(database, name, LIGHT_NODE_TAG, &node);
    if (node) ReadOmnilightMotionulv(node, motion);
}

void GetObjectMotionByNameulv(Databaseulv* database, const char* name, ObjectMotionulv** motion)
{
    if (Chunkulv* node = FindKeyNodeByNameulv(database, name, OBJECT_NODE_TAG)) ReadObjectMotionulv(node, motion);
}

void GetObjectMotionByIndexulv(Databaseulv* database, int index, ObjectMotionulv** motion)
{
    if (index < 0) return;
    if (Chunkulv* node = FindKeyNodeByIndexulv(database, uint32_t(index), OBJECT_NODE_TAG))
        ReadObjectMotionulv(node, motion);
}

namespace {

// The index-th name of the directory's nodes of the tag.
bool NameAt(Databaseulv* database, uint32_t tag, uint32_t index, char* name, size_t size)
{
    Chunkulv* node = FindKeyNodeByIndexulv(database, index, tag);
    const auto* header = node ? static_cast<const ChunkNodeHdrulv*>(ReadChunkDataulv(FindDirectChildulv(node, NODE_HDR)))
                              : nullptr;
    if (!header || !header->name || IsErrorPendingulv()) return false;
    std::strncpy(name, header->name, size - 1);
    name[size - 1] = '\0';
    return true;
}

} // namespace

void GetCameraMotionByIndexulv(Databaseulv* database, uint32_t index, CameraMotionulv** motion)
{
    char name[80];
    if (NameAt(database, CAMERA_NODE_TAG, index, name, sizeof(name))) GetCameraMotionByNameulv(database, name, motion);
}

void GetOmnilightMotionByIndexulv(Databaseulv* database, uint32_t index, OmnilightMotionulv** motion)
{
    char name[80];
    if (NameAt(database, LIGHT_NODE_TAG, index, name, sizeof(name))) GetOmnilightMotionByNameulv(database, name, motion);
}

void GetSpotlightMotionByIndexulv(Databaseulv* database, uint32_t index, SpotlightMotionulv** motion)
{
    char name[80];
    if (!NameAt(database, SPOTLIGHT_NODE_TAG, index, name, sizeof(name))) return;
    Chunkulv* node = nullptr;
    Chunkulv* target = nullptr;
    FindKeyNodeInTreeulv(database, name, SPOTLIGHT_NODE_TAG, &node);
    FindKeyNodeInTreeulv(database, name, L_TARGET_NODE_TAG, &target);
    if (node && target) ReadSpotlightMotionulv(node, target, motion);
}

// ---- Node chunks ---------------------------------------------------------------------------------

void GetKeyFramerChunkulv(Chunkulv* root, Chunkulv** keyFramer)
{
    if (!root || !keyFramer) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    *keyFramer = FindDirectChildulv(root, KFDATA);
    if (!*keyFramer) *keyFramer = AddDataChildulv(root, KFDATA);
}

Chunkulv* AddNewChunkulv(uint32_t tag, Chunkulv* parent)
{
    if (!parent) {
        PushErrorulv(kUlvErrInvalidArg);
        return nullptr;
    }
    return IsErrorPendingulv() ? nullptr : AddDataChildulv(parent, tag);
}

void AddNodeIdulv(Chunkulv* node)
{
    if (Chunkulv* id = AddNewChunkulv(NODE_ID, node)) *static_cast<int16_t*>(id->data) = -1;
}

void AddNodeHeaderulv(const char* name, uint16_t flags1, uint16_t flags2, const char* parentName, Chunkulv* node)
{
    Chunkulv* header = AddNewChunkulv(NODE_HDR, node);
    if (!header) return;
    auto* data = static_cast<ChunkNodeHdrulv*>(header->data);
    data->name = DuplicateStringulv(name ? name : "");
    data->flags1 = flags1;
    data->flags2 = flags2;
    data->parent = -1;
    if (parentName) AddParentNameulv(header, parentName);
}

void AddParentNameulv(Chunkulv* chunk, const char* name)
{
    if (!name) return;
    if (Chunkulv* parent = AddNewChunkulv(PARENT_NAME, chunk))
        static_cast<ChunkStringulv*>(parent->data)->text = DuplicateStringulv(name);
}

void ReadParentNameulv(Chunkulv* chunk, char* buffer, uint32_t width)
{
    if (!buffer || width == 0) return;
    buffer[0] = '\0';
    Chunkulv* parent = FindFirstulv(chunk, PARENT_NAME);
    const auto* text = parent ? static_cast<const ChunkStringulv*>(parent->data) : nullptr;
    if (text && text->text && text->text[0]) CopyFixedNameulv(buffer, width, text->text);
}

void AddPositionTrackulv(uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys, const float* values,
                         Chunkulv* node)
{
    if (keyCount > 0 && keys && values) AddTrackChunk(node, POS_TRACK_TAG, keyCount, flags, keys, values, 12);
}

void AddColorTrackulv(uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys, const float* values,
                      Chunkulv* node)
{
    if (keyCount > 0 && keys && values) AddTrackChunk(node, COL_TRACK_TAG, keyCount, flags, keys, values, 12);
}

void AddRollTrackulv(uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys, const float* values,
                     Chunkulv* node)
{
    AddTrackChunk(node, ROLL_TRACK_TAG, keyCount, flags, keys, values, 4);
}

Chunkulv* AddTargetNodeulv(const char* parentName, uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys,
                           const float* values, const char* name, uint16_t flags1, uint16_t flags2, int camera,
                           Chunkulv* keyFramer)
{
    Chunkulv* node = NewNode(keyFramer, camera ? TARGET_NODE_TAG : L_TARGET_NODE_TAG, name, flags1, flags2, parentName);
    if (node) AddPositionTrackulv(keyCount, flags, keys, values, node);
    return node;
}

void TakeOverNodeXDataulv(Databaseulv* database, const char* name, uint32_t tag, Chunkulv** xdata)
{
    if (!xdata) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    *xdata = nullptr;
    Chunkulv* node = FindKeyNodeByNameulv(database, name, tag);
    if (!node) return;
    if (Chunkulv* section = FindFirstulv(node, XDATA_SECTION)) CopyChunkulv(section, xdata);
    DeleteChunkulv(node);
    MarkKeyNodeDirectoryDirtyulv(database);
}

// ---- Writing -------------------------------------------------------------------------------------

void PutCameraMotionulv(Databaseulv* database, const CameraMotionulv* motion)
{
    if (!database || !motion) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (GetDatabaseTypeulv(database) != kUlvMeshFile) {
        PushErrorulv(kUlvErrInvalidData);
        return;
    }
    TargetedNode made;
    if (!NewTargetedNode(database, motion, CAMERA_NODE_TAG, TARGET_NODE_TAG, 1, made)) return;
    if (made.node) {
        AddFloatTrack(made.node, POS_TRACK_TAG, motion->position, 3);
        AddFloatTrack(made.node, FOV_TRACK_TAG, motion->fieldOfView, 1);
        AddFloatTrack(made.node, ROLL_TRACK_TAG, motion->roll, 1);
    }
    Attach(made.node, made.xdata);
    // Without a new target node the old target's extra data has nowhere to go and is dropped.
    Attach(made.target, made.targetXData);
}

void PutObjectMotionulv(Databaseulv* database, const ObjectMotionulv* motion)
{
    if (!CheckPutDatabaseulv(database, motion, kMotionKinds)) return;
    char name[11], parent[23], instance[11];
    CutNames(motion, name, parent);
    CopyFixedNameulv(instance, sizeof(instance), motion->instanceName);
    Chunkulv* keyFramer = nullptr;
    GetKeyFramerChunkulv(database->root, &keyFramer);
    if (!keyFramer) return;
    // The directory names an instanced node name.instance.
    char full[24];
    std::strcpy(full, name);
    if (instance[0]) {
        std::strcat(full, ".");
        std::strcat(full, instance);
    }
    Chunkulv* xdata = nullptr;
    TakeOverNodeXDataulv(database, full, OBJECT_NODE_TAG, &xdata);
    Chunkulv* node = NewNode(keyFramer, OBJECT_NODE_TAG, name, motion->flags1, motion->flags2, parent);
    MarkKeyNodeDirectoryDirtyulv(database);
    if (node) {
        if (instance[0])
            if (Chunkulv* chunk = AddNewChunkulv(INSTANCE_NAME, node))
                static_cast<ChunkStringulv*>(chunk->data)->text = DuplicateStringulv(instance);
        if (std::strcmp(name, "$$$DUMMY") == 0)
            if (Chunkulv* chunk = AddNewChunkulv(BOUNDBOX, node))
                std::memcpy(chunk->data, motion->boundingBox, sizeof(motion->boundingBox));
        if (motion->flags2 & 0x02)
            if (Chunkulv* chunk = AddNewChunkulv(MORPH_SMOOTH, node))
                *static_cast<float*>(chunk->data) = motion->morphSmoothing;
        if (Chunkulv* chunk = AddNewChunkulv(PIVOT, node)) std::memcpy(chunk->data, motion->pivot, sizeof(motion->pivot));
        AddFloatTrack(node, POS_TRACK_TAG, motion->position, 3);
        AddFloatTrack(node, ROT_TRACK_TAG, motion->rotation, 4);
        AddFloatTrack(node, SCL_TRACK_TAG, motion->scale, 3);
        if (motion->morph.keyCount > 0 && motion->morph.keys && motion->morph.names)
            AddTrackChunk(node, MORPH_TRACK_TAG, motion->morph.keyCount, motion->morph.flags, motion->morph.keys,
                          motion->morph.names, 13);
        if (motion->hide.keyCount > 0 && motion->hide.keys)
            AddTrackChunk(node, HIDE_TRACK_TAG, motion->hide.keyCount, motion->hide.flags, motion->hide.keys, nullptr, 0);
    }
    Attach(node, xdata);
}

void PutOmnilightMotionulv(Databaseulv* database, const OmnilightMotionulv* motion)
{
    if (!CheckPutDatabaseulv(database, motion, kMotionKinds)) return;
    char name[11], parent[23];
    CutNames(motion, name, parent);
    MarkKeyNodeDirectoryDirtyulv(database);
    Chunkulv* keyFramer = nullptr;
    GetKeyFramerChunkulv(database->root, &keyFramer);
    if (!keyFramer) return;
    Chunkulv* xdata = nullptr;
    TakeOverNodeXDataulv(database, name, LIGHT_NODE_TAG, &xdata);
    Chunkulv* node = NewNode(keyFramer, LIGHT_NODE_TAG, name, motion->flags1, motion->flags2, parent);
    if (node) {
        AddFloatTrack(node, POS_TRACK_TAG, motion->position, 3);
        AddFloatTrack(node, COL_TRACK_TAG, motion->color, 3);
    }
    Attach(node, xdata);
}

void PutSpotlightMotionulv(Databaseulv* database, const SpotlightMotionulv* motion)
{
    if (!CheckPutDatabaseulv(database, motion, kMotionKinds)) return;
    TargetedNode made;
    if (!NewTargetedNode(database, motion, SPOTLIGHT_NODE_TAG, L_TARGET_NODE_TAG, 0, made)) return;
    if (made.node) {
        AddFloatTrack(made.node, POS_TRACK_TAG, motion->position, 3);
        AddFloatTrack(made.node, COL_TRACK_TAG, motion->color, 3);
        AddFloatTrack(made.node, HOT_TRACK_TAG, motion->hotspot, 1);
        AddFloatTrack(made.node, FALL_TRACK_TAG, motion->falloff, 1);
        AddFloatTrack(made.node, ROLL_TRACK_TAG, motion->roll, 1);
    }
    Attach(made.node, made.xdata);
    Attach(made.target, made.targetXData);
}

// ---- Settings ------------------------------------------------------------------------------------

void InitKeyFramerSettingsulv(KeyFramerSettingsulv** settings)
{
    if (!settings) {
        PushErrorulv(kUlvErrInvalidArg);
        return;
    }
    if (!*settings) {
        *settings = static_cast<KeyFramerSettingsulv*>(QelCalloc(1, sizeof(KeyFramerSettingsulv)));
        if (!*settings) {
            PushErrorulv(kUlvErrNoMem);
            return;
        }
    }
    **settings = KeyFramerSettingsulv{30, 0, 0, 0, 30};
}

void ReleaseKeyFramerSettingsulv(KeyFramerSettingsulv** settings)
{
    if (settings) QelFreeAndClear(*settings);
}

namespace {

bool CheckSettingsDatabase(Databaseulv* database, const void* record)
{
    return CheckPutDatabaseulv(database, record, (1u << kUlvMeshFile) | (1u << kUlvProjectFile));
}

} // namespace

void GetKeyFramerSettingsulv(Databaseulv* database, KeyFramerSettingsulv** settings)
{
    if (!CheckSettingsDatabase(database, settings)) return;
    InitKeyFramerSettingsulv(settings);
    Chunkulv* keyFramer = nullptr;
    GetKeyFramerChunkulv(database->root, &keyFramer);
    if (!keyFramer || IsErrorPendingulv()) return;
    KeyFramerSettingsulv* record = *settings;
    if (Chunkulv* header = FindDirectChildulv(keyFramer, KFHDR)) {
        if (const auto* data = static_cast<const ChunkKfHdrulv*>(ReadChunkDataulv(header)))
            record->animationLength = data->length;
        UnloadChunkDataulv(header);
    }
    if (Chunkulv* current = FindDirectChildulv(keyFramer, KFCURTIME)) {
        if (const auto* data = static_cast<const int32_t*>(ReadChunkDataulv(current))) record->currentFrame = *data;
        UnloadChunkDataulv(current);
    }
    if (Chunkulv* segment = FindDirectChildulv(keyFramer, KFSEG)) {
        if (const auto* data = static_cast<const ChunkKfSegulv*>(ReadChunkDataulv(segment))) {
            record->useSegment = 1;
            record->segmentStart = data->first;
            record->segmentEnd = data->last;
        }
        UnloadChunkDataulv(segment);
    }
}

void PutKeyFramerSettingsulv(Databaseulv* database, const KeyFramerSettingsulv* settings)
{
    if (!CheckSettingsDatabase(database, settings)) return;
    Chunkulv* keyFramer = nullptr;
    GetKeyFramerChunkulv(database->root, &keyFramer);
    if (!keyFramer || IsErrorPendingulv()) return;
    Chunkulv* header = FindFirstulv(keyFramer, KFHDR);
    if (auto* data = header ? static_cast<ChunkKfHdrulv*>(ReadChunkDataulv(header)) : nullptr) {
        data->length = settings->animationLength;
    } else if ((header = AddNewChunkulv(KFHDR, keyFramer))) {
        data = static_cast<ChunkKfHdrulv*>(header->data);
        data->revision = 5;
        data->name = DuplicateStringulv("");
        data->length = settings->animationLength;
    }
    Chunkulv* current = FindFirstulv(keyFramer, KFCURTIME);
    if (auto* data = current ? static_cast<int32_t*>(ReadChunkDataulv(current)) : nullptr)
        *data = settings->currentFrame;
    else if ((current = AddNewChunkulv(KFCURTIME, keyFramer)))
        *static_cast<int32_t*>(current->data) = settings->currentFrame;
    if (!settings->useSegment) {
        if (Chunkulv* segment = FindFirstulv(keyFramer, KFSEG)) DeleteChunkulv(segment);
        return;
    }
    Chunkulv* segment = nullptr;
    ReplaceChildChunkulv(keyFramer, KFSEG, &segment);
    if (segment && AllocChunkDataulv(segment)) {
        auto* data = static_cast<ChunkKfSegulv*>(segment->data);
        data->first = settings->segmentStart;
        data->last = settings->segmentEnd;
    }
}

void CopyKeyFramerSettingsulv(Databaseulv* destination, Databaseulv* source)
{
    if (!CheckSettingsDatabase(destination, source) || !CheckSettingsDatabase(source, destination)) return;
    Chunkulv* from = FindDirectChildulv(source->root, KFDATA);
    if (!from) return;
    Chunkulv* to = nullptr;
    GetKeyFramerChunkulv(destination->root, &to);
    if (!to) return;
    for (uint32_t tag : {uint32_t(KFHDR), uint32_t(KFCURTIME), uint32_t(KFSEG)}) {
        Chunkulv* chunk = FindDirectChildulv(from, tag);
        if (!chunk || IsErrorPendingulv()) continue;
        if (Chunkulv* old = FindDirectChildulv(to, tag)) DeleteChunkulv(old);
        Chunkulv* copy = nullptr;
        CopyChunkulv(chunk, &copy);
        if (copy) {
            ReadChunkTreeDataulv(copy);
            InsertChildChunkulv(to, copy);
        }
    }
}
