// Key-framer records of a ULV database: the motion of cameras (with their targets), objects, omni
// lights and spotlights (with their targets) as tracks of keys under KFDATA, and the key-framer
// settings. Parents are named (PARENT_NAME in memory); node ids are given when the database is
// written. Names from a file are cut to their fields: node and instance names 10 characters,
// parent names 22 (targets 23), morph names 12.
#pragma once

#include "sdk/formats/ulv/toolkit/QelUlvFile.h"

#include <cstdint>

struct Chunkulv;
struct Databaseulv;

// Values hold floatsPerKey floats per key (3 position, scale and colour; 4 rotation; 1 others).
struct KeyTrackulv {
    uint32_t keyCount;
    uint16_t flags;
    KeyHeaderulv* keys;
    float* values;
};
struct MorphTrackulv {
    uint32_t keyCount;
    uint16_t flags;
    KeyHeaderulv* keys;
    char (*names)[13];
};
struct HideTrackulv {
    uint32_t keyCount;
    uint16_t flags;
    KeyHeaderulv* keys;
};

struct CameraMotionulv {
    char name[11];
    char parentName[23];
    uint16_t flags1, flags2;
    KeyTrackulv position;
    KeyTrackulv fieldOfView;
    KeyTrackulv roll;
    char targetParentName[24];
    KeyTrackulv target;
    uint16_t targetFlags1, targetFlags2;
};

struct ObjectMotionulv {
    char name[11];
    char parentName[23];
    uint16_t flags1, flags2;
    float pivot[3];
    char instanceName[11];
    float boundingBox[6];
    KeyTrackulv position;
    KeyTrackulv rotation; // angle (radians), axis x, y, z
    KeyTrackulv scale;
    MorphTrackulv morph;
    HideTrackulv hide;
    float morphSmoothing;
};

struct OmnilightMotionulv {
    char name[11];
    char parentName[23];
    uint16_t flags1, flags2;
    KeyTrackulv position;
    KeyTrackulv color;
};

struct SpotlightMotionulv {
    char name[11];
    char parentName[23];
    uint16_t flags1, flags2;
    KeyTrackulv position;
    KeyTrackulv color;
    KeyTrackulv hotspot;
    KeyTrackulv falloff;
    KeyTrackulv roll;
    char targetParentName[24];
    KeyTrackulv target;
    uint16_t targetFlags1, targetFlags2;
};

struct KeyFramerSettingsulv {
    int32_t animationLength;
    int32_t currentFrame;
    uint8_t useSegment;
    int32_t segmentStart;
    int32_t segmentEnd;
};

void InitCameraMotionulv(CameraMotionulv** motion, uint32_t positionKeys, uint32_t fovKeys, uint32_t rollKeys,
                         uint32_t targetKeys);
void InitObjectMotionulv(ObjectMotionulv** motion, uint32_t positionKeys, uint32_t rotationKeys, uint32_t scaleKeys,
                         uint32_t morphKeys, uint32_t hideKeys);
void InitOmnilightMotionulv(OmnilightMotionulv** motion, uint32_t positionKeys, uint32_t colorKeys);
void InitSpotlightMotionulv(SpotlightMotionulv** motion, uint32_t positionKeys, uint32_t colorKeys,
                            uint32_t hotspotKeys, uint32_t falloffKeys, uint32_t rollKeys, uint32_t targetKeys);
void ReleaseCameraMotionulv(CameraMotionulv** motion);
void ReleaseObjectMotionulv(ObjectMotionulv** motion);
void ReleaseOmnilightMotionulv(OmnilightMotionulv** motion);
void ReleaseSpotlightMotionulv(SpotlightMotionulv** motion);

void GetCameraMotionByNameulv(Databaseulv* database, const char* name, CameraMotionulv** motion);
void GetCameraMotionByIndexulv(Databaseulv* database, uint32_t index, CameraMotionulv** motion);
void GetObjectMotionByNameulv(Databaseulv* database, const char* name, ObjectMotionulv** motion);
void GetObjectMotionByIndexulv(Databaseulv* database, int index, ObjectMotionulv** motion);
void GetOmnilightMotionByNameulv(Databaseulv* database, const char* name, OmnilightMotionulv** motion);
void GetOmnilightMotionByIndexulv(Databaseulv* database, uint32_t index, OmnilightMotionulv** motion);
void GetSpotlightMotionByNameulv(Databaseulv* database, const char* name, SpotlightMotionulv** motion);
void GetSpotlightMotionByIndexulv(Databaseulv* database, uint32_t index, SpotlightMotionulv** motion);
void ReadCameraMotionulv(Chunkulv* node, Chunkulv* target, CameraMotionulv** motion);
void ReadObjectMotionulv(Chunkulv* node, ObjectMotionulv** motion);
void ReadOmnilightMotionulv(Chunkulv* node, OmnilightMotionulv** motion);
void ReadSpotlightMotionulv(Chunkulv* node, Chunkulv* target, SpotlightMotionulv** motion);
void PutCameraMotionulv(Databaseulv* database, const CameraMotionulv* motion);
void PutObjectMotionulv(Databaseulv* database, const ObjectMotionulv* motion);
void PutOmnilightMotionulv(Databaseulv* database, const OmnilightMotionulv* motion);
void PutSpotlightMotionulv(Databaseulv* database, const SpotlightMotionulv* motion);

void InitKeyFramerSettingsulv(KeyFramerSettingsulv** settings);
void ReleaseKeyFramerSettingsulv(KeyFramerSettingsulv** settings);
void GetKeyFramerSettingsulv(Databaseulv* database, KeyFramerSettingsulv** settings);
void PutKeyFramerSettingsulv(Databaseulv* database, const KeyFramerSettingsulv* settings);
void CopyKeyFramerSettingsulv(Databaseulv* destination, Databaseulv* source);

void GetKeyFramerChunkulv(Chunkulv* root, Chunkulv** keyFramer);
Chunkulv* AddNewChunkulv(uint32_t tag, Chunkulv* parent);
void AddNodeIdulv(Chunkulv* node);
void AddNodeHeaderulv(const char* name, uint16_t flags1, uint16_t flags2, const char* parentName, Chunkulv* node);
void AddParentNameulv(Chunkulv* chunk, const char* name);
// Copies the name into a buffer of width bytes (cut to width - 1 characters).
void ReadParentNameulv(Chunkulv* chunk, char* buffer, uint32_t width);
void AddPositionTrackulv(uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys, const float* values,
                         Chunkulv* node);
void AddColorTrackulv(uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys, const float* values,
                      Chunkulv* node);
void AddRollTrackulv(uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys, const float* values,
                     Chunkulv* node);
Chunkulv* AddTargetNodeulv(const char* parentName, uint32_t keyCount, uint16_t flags, const KeyHeaderulv* keys,
                           const float* values, const char* name, uint16_t flags1, uint16_t flags2, int camera,
                           Chunkulv* keyFramer);
void FindKeyNodeInTreeulv(Databaseulv* database, const char* name, uint32_t tag, Chunkulv** node);
void TakeOverNodeXDataulv(Databaseulv* database, const char* name, uint32_t tag, Chunkulv** xdata);
