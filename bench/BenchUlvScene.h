// The ULV benchmark scene, shared by the read and the export benchmarks: 1,000 meshes of 1,000
// triangles each (a grid with smoothing groups 1 and 2 by row and texture vertices), every mesh
// with a node of 31 position keys and 2 rotation keys, written with the ULV toolkit.
#pragma once

#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace BenchUlv {

inline int64_t FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// A grid of columns x rows quads, two triangles each, with smoothing groups 1 and 2 by row.
inline void PutGrid(Databaseulv* database, const char* name, int columns, int rows, int faces, float offset)
{
    const int across = columns + 1;
    const int points = across * (rows + 1);
    Meshulv* mesh = nullptr;
    InitMeshulv(&mesh, uint16_t(points), uint16_t(faces), kUlvMeshTextureVertices | kUlvMeshSmoothingGroups);
    std::snprintf(mesh->name, sizeof(mesh->name), "%s", name);
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const int v = j * across + i;
            mesh->vertices[v] = {offset + float(i), float(j), 0.1f * std::sin(float(i + j))};
            mesh->textureVertices[v] = {float(i) / float(columns), float(j) / float(rows)};
        }
    for (int f = 0; f < faces; ++f) {
        const int quad = f / 2;
        const int a = (quad / columns) * across + quad % columns;
        mesh->faces[f] = f % 2 ? Faceulv{uint16_t(a), uint16_t(a + across + 1), uint16_t(a + across), 0}
                               : Faceulv{uint16_t(a), uint16_t(a + 1), uint16_t(a + across + 1), 0};
        mesh->smoothingGroups[f] = (quad / columns) % 2 ? 2u : 1u;
    }
    mesh->localMatrix[0] = mesh->localMatrix[4] = mesh->localMatrix[8] = 1.0f;
    PutMeshulv(database, mesh);
    ReleaseMeshulv(&mesh);
}

inline void PutMotion(Databaseulv* database, const char* name)
{
    ObjectMotionulv* motion = nullptr;
    InitObjectMotionulv(&motion, 31, 2, 0, 0, 0);
    std::snprintf(motion->name, sizeof(motion->name), "%s", name);
    for (uint32_t k = 0; k < 31; ++k) {
        motion->position.keys[k].frame = k * 5;
        motion->position.values[k * 3] = float(k);
        motion->position.values[k * 3 + 2] = std::sin(float(k));
    }
    motion->rotation.keys[1].frame = 150;
    motion->rotation.values[0] = 0.0f;
    motion->rotation.values[3] = 1.0f;
    motion->rotation.values[4] = 1.5f;
    motion->rotation.values[7] = 1.0f;
    PutObjectMotionulv(database, motion);
    ReleaseObjectMotionulv(&motion);
}

inline void Save(Databaseulv* database, const std::string& path)
{
    Fileulv* file = OpenFileulv(path.c_str(), "wb");
    if (!file) std::abort();
    WriteDatabaseulv(file, database);
    CloseFileulv(file);
    if (IsErrorPendingulv()) std::abort();
}

// The 1,000-mesh scene, written to the path.
inline void WriteScene(const std::string& path)
{
    Databaseulv* database = nullptr;
    InitDatabaseulv(&database);
    CreateDatabaseulv(database, kUlvMeshFile);
    for (int m = 0; m < 1000; ++m) {
        char name[11];
        std::snprintf(name, sizeof(name), "M%d", m);
        PutGrid(database, name, 25, 20, 1000, float(m % 40) * 30.0f);
        PutMotion(database, name);
    }
    Save(database, path);
    ReleaseDatabaseulv(&database);
}

} // namespace BenchUlv
