// Edits of a ULV database: deleting named objects, material entries and key-framer nodes, and
// copying them from another database (the destination always comes first), by name or by index.
// A deleted chunk becomes a NULL_CHUNK in place; a copy is deep and replaces the destination's
// namesake. Camera and spotlight nodes go with their target nodes. Failures push on the error
// stack (2 null argument, 5 database without root, 6 wrong kind of database, 4 a material entry
// without name), and every operation stops at a pending error, one left by an earlier call too.
#pragma once

#include <cstdint>

struct Databaseulv;

void DeleteObjectByNameulv(Databaseulv* database, const char* name);
void DeleteObjectByIndexulv(Databaseulv* database, uint32_t tag, uint32_t index);
void CopyObjectByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void CopyObjectByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t tag, uint32_t index);

void DeleteKeyNodeByNameulv(Databaseulv* database, const char* name, uint32_t tag);
void DeleteKeyNodeByIndexulv(Databaseulv* database, uint32_t index, uint32_t tag);
void CopyKeyNodeByNameulv(Databaseulv* destination, Databaseulv* source, const char* name, uint32_t tag);
void CopyKeyNodeByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index, uint32_t tag);

void DeleteMaterialByNameulv(Databaseulv* database, const char* name);
void DeleteMaterialByIndexulv(Databaseulv* database, uint32_t index);
void CopyMaterialByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void CopyMaterialByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);

// Per kind: the by-name forms take any named object of the name; the by-index forms count the
// objects of the kind (omni lights count every direct light, spotlights included).
void CopyMeshByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void CopyMeshByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void DeleteMeshByNameulv(Databaseulv* database, const char* name);
void DeleteMeshByIndexulv(Databaseulv* database, uint32_t index);
void CopyOmnilightByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void CopyOmnilightByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void DeleteOmnilightByNameulv(Databaseulv* database, const char* name);
void DeleteOmnilightByIndexulv(Databaseulv* database, uint32_t index);
void CopySpotlightByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void CopySpotlightByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void DeleteSpotlightByNameulv(Databaseulv* database, const char* name);
void DeleteSpotlightByIndexulv(Databaseulv* database, uint32_t index);
void CopyCameraByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void CopyCameraByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void DeleteCameraByNameulv(Databaseulv* database, const char* name);
void DeleteCameraByIndexulv(Databaseulv* database, uint32_t index);

void DeleteCameraMotionByIndexulv(Databaseulv* database, uint32_t index);
void DeleteCameraMotionByNameulv(Databaseulv* database, const char* name);
void CopyCameraMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void CopyCameraMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void DeleteObjectMotionByIndexulv(Databaseulv* database, uint32_t index);
void DeleteObjectMotionByNameulv(Databaseulv* database, const char* name);
void CopyObjectMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void CopyObjectMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void DeleteOmnilightMotionByIndexulv(Databaseulv* database, uint32_t index);
void DeleteOmnilightMotionByNameulv(Databaseulv* database, const char* name);
void CopyOmnilightMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void CopyOmnilightMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
void DeleteSpotlightMotionByIndexulv(Databaseulv* database, uint32_t index);
void DeleteSpotlightMotionByNameulv(Databaseulv* database, const char* name);
void CopySpotlightMotionByIndexulv(Databaseulv* destination, Databaseulv* source, uint32_t index);
void CopySpotlightMotionByNameulv(Databaseulv* destination, Databaseulv* source, const char* name);
