// A ULV database: one chunk tree and three name directories (named objects, material entries,
// key-framer nodes) rebuilt when marked dirty. A loaded database reads chunk data from its file on
// demand, so the file stays open while it is used; DisconnectDatabaseulv ends that dependency.
#pragma once

#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"

#include <cstdint>

struct Databaseulv {
    Chunkulv* root;
    uint8_t objectsDirty;
    uint8_t materialsDirty;
    uint8_t nodesDirty;
    ChunkDirectoryulv* objects;
    ChunkDirectoryulv* materials;
    ChunkDirectoryulv* nodes;
    // Owned: what makes walks by index and lookups by node name cost one step each, so a file of
    // many objects or nodes reads in time proportional to its size. Rebuilt with the directories.
    struct DatabaseLookupulv* lookup;
};

// Database kinds by root chunk.
enum : int { kUlvNoDatabase = 0, kUlvMeshFile = 1, kUlvProjectFile = 2, kUlvMaterialLibrary = 3 };

void InitDatabaseulv(Databaseulv** database);
void ReleaseDatabaseulv(Databaseulv** database);
void CreateDatabaseulv(Databaseulv* database, int kind);
void LoadDatabaseulv(Fileulv* file, Databaseulv* database);
void WriteDatabaseulv(Fileulv* file, Databaseulv* database);
int GetDatabaseTypeulv(const Databaseulv* database);
void CopyDatabaseulv(Databaseulv* source, Databaseulv* destination);
void DisconnectDatabaseulv(Databaseulv* database);
int GetDatabaseVersionulv(Databaseulv* database);
void SetDatabaseVersionulv(Databaseulv* database, int code);
int GetMeshFileVersionulv(Databaseulv* database);
void SetMeshFileVersionulv(Databaseulv* database, int code);
int GetMeshDataVersionulv(Databaseulv* database);
void SetMeshDataVersionulv(Databaseulv* database, int code);
int GetKeyFramerVersionulv(Databaseulv* database);
void SetKeyFramerVersionulv(Databaseulv* database, int code);
void SetNodeIdulv(Chunkulv* node, int16_t value);

void UpdateObjectDirectoryulv(Databaseulv* database);
void MarkObjectDirectoryDirtyulv(Databaseulv* database);
void FindNamedObjectulv(Databaseulv* database, const char* name, Chunkulv** result);
Chunkulv* FindObjectByIndexulv(Databaseulv* database, uint32_t tag, uint32_t index);
void UpdateMaterialDirectoryulv(Databaseulv* database);
void MarkMaterialDirectoryDirtyulv(Databaseulv* database);
void FindMaterialulv(Databaseulv* database, const char* name, Chunkulv** result);
Chunkulv* FindMaterialByIndexulv(Databaseulv* database, uint32_t index);
void UpdateKeyNodeDirectoryulv(Databaseulv* database);
void MarkKeyNodeDirectoryDirtyulv(Databaseulv* database);
Chunkulv* FindKeyNodeByNameulv(Databaseulv* database, const char* name, uint32_t tag);
Chunkulv* FindKeyNodeByIndexulv(Databaseulv* database, uint32_t index, uint32_t tag);

uint32_t CountKeyNodesulv(Databaseulv* database, uint32_t tag);
void GetKeyNodeNamesulv(Databaseulv* database, uint32_t tag, StringListulv** list);
uint32_t GetCameraMotionCountulv(Databaseulv* database);
void GetCameraMotionNamesulv(Databaseulv* database, StringListulv** list);
uint32_t GetObjectMotionCountulv(Databaseulv* database);
void GetObjectMotionNamesulv(Databaseulv* database, StringListulv** list);
uint32_t GetOmnilightMotionCountulv(Databaseulv* database);
void GetOmnilightMotionNamesulv(Databaseulv* database, StringListulv** list);
uint32_t GetSpotlightMotionCountulv(Databaseulv* database);
void GetSpotlightMotionNamesulv(Databaseulv* database, StringListulv** list);

// The index-th named object (from 0, in directory order) the filter accepts, or null.
Chunkulv* FindFilteredObjectulv(Databaseulv* database, bool (*accepts)(Chunkulv*), uint32_t index);
// The first key-framer node of the tag whose NODE_HDR name is the name, or null.
Chunkulv* FindKeyNodeByHeaderNameulv(Databaseulv* database, const char* name, uint32_t tag);

// Shared by the record layers: the first chunk of the tag below the node (depth first), or null.
Chunkulv* FindFirstulv(Chunkulv* node, uint32_t tag);
// The first MDATA, made under the root when absent; null (with an error) when it cannot be.
Chunkulv* GetMeshDataChunkulv(Databaseulv* database);
// Checks of the put operations: 2 for a null argument, 5 without root, 6 when the kind is not in
// the mask (bit 1 << kind). True when the database may be written.
bool CheckPutDatabaseulv(Databaseulv* database, const void* record, unsigned kinds);
// The string of a chunk whose record is a string, read on demand; null when none.
const char* GetChunkTextulv(Chunkulv* chunk);
