// Triangle meshes of a ULV database: named objects under MDATA holding an N_TRI_OBJECT. Meshulv is
// the in-memory record the reader fills and the writer puts; it owns its arrays. Names from a file
// are cut to their fixed fields (object 10 characters, group and box-map names 16, procedural 15).
#pragma once

#include "sdk/formats/ulv/toolkit/QelUlvFile.h"

#include <cstdint>

struct Chunkulv;
struct Databaseulv;

struct MeshMaterialGroupulv {
    char name[17];
    uint16_t faceCount;
    uint16_t* faces;
};

struct Meshulv {
    char name[11];
    uint8_t hidden;
    uint8_t visibleInLofter;
    uint8_t matte;
    uint8_t castsNoShadows;
    uint8_t fastDisplay;
    uint8_t receivesNoShadows;
    uint8_t frozen;
    uint16_t vertexCount;
    Point3ulv* vertices;
    uint16_t vertexFlagCount;
    uint16_t* vertexFlags;
    uint16_t textureVertexCount;
    TexVertulv* textureVertices;
    uint8_t hasTextureInfo;
    uint16_t textureInfoMapType;
    float textureInfo[21];
    float localMatrix[12];
    uint16_t faceCount;
    Faceulv* faces;
    uint32_t* smoothingGroups;
    uint8_t hasBoxMap;
    char boxMap[6][17];
    uint8_t meshColor;
    uint16_t materialGroupCount;
    MeshMaterialGroupulv* materialGroups;
    uint8_t procedural;
    uint32_t proceduralDataSize;
    char proceduralName[16];
    uint8_t* proceduralData;
};

// Array flags of InitMeshulv, AllocMeshArraysulv and FreeMeshArraysulv.
enum : uint16_t {
    kUlvMeshVertices = 0x01,
    kUlvMeshTextureVertices = 0x02,
    kUlvMeshFaces = 0x04,
    kUlvMeshMaterialGroups = 0x08,
    kUlvMeshSmoothingGroups = 0x10,
    kUlvMeshProceduralData = 0x20,
    kUlvMeshVertexFlags = 0x40,
};

void InitMeshulv(Meshulv** mesh, uint16_t vertexCount, uint16_t faceCount, uint16_t flags);
void AllocMeshArraysulv(Meshulv* mesh, uint16_t flags);
void FreeMeshArraysulv(Meshulv* mesh, uint16_t flags);
void AllocMaterialGroupFacesulv(Meshulv* mesh, uint16_t group, uint16_t faceCount);
void ReleaseMeshulv(Meshulv** mesh);
uint32_t GetMeshCountulv(Databaseulv* database);
void GetMeshNamesulv(Databaseulv* database, StringListulv** list);
void GetMeshByIndexulv(Databaseulv* database, int index, Meshulv** mesh);
void GetMeshByNameulv(Databaseulv* database, const char* name, Meshulv** mesh);
void ReadMeshulv(Chunkulv* object, Meshulv** mesh);
void PutMeshulv(Databaseulv* database, const Meshulv* mesh);
uint32_t CountMaterialGroupsulv(Chunkulv* chunk);

// Shared by the object kinds: the count and names of the directory's named objects that the
// predicate accepts.
uint32_t CountNamedObjectsulv(Databaseulv* database, bool (*accepts)(Chunkulv*));
void GetNamedObjectNamesulv(Databaseulv* database, bool (*accepts)(Chunkulv*), StringListulv** list);
Chunkulv* GetNamedObjectByIndexulv(Databaseulv* database, bool (*accepts)(Chunkulv*), int index);
// Replaces the named object of the name in place (an empty NAMED_OBJECT), or inserts a new one
// under MDATA; the XDATA_SECTION of a replaced object is handed back in xdata. Null on failure.
Chunkulv* PrepareNamedObjectulv(Databaseulv* database, const char* name, Chunkulv** xdata);
