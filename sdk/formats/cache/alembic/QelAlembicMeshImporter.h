// QelAlembicMeshImporter: turns an Alembic polygon mesh into a QelMesh (control points, polygons
// with their winding reversed, a normal element from the "N" parameter or generated normals, a UV
// element from the "uv" parameter), and counts and reads positions, normals and UVs of a sample for
// the cache channels. Samples are the ones nearest a time in seconds; counts always use time 0.
// Faces with fewer than three vertices or naming a point the mesh does not have are left out, and
// per-face-vertex normals and UVs follow the faces they belong to (reversed with them, dropped
// with a skipped face).
#pragma once

#include "sdk/formats/cache/alembic/archive/AbcGeom.h"

#include <cstdint>
#include <vector>

class QelMesh;
class QelScene;

class QelAlembicMeshImporter {
public:
    QelAlembicMeshImporter() = default;
    ~QelAlembicMeshImporter();
    QelAlembicMeshImporter(const QelAlembicMeshImporter&) = delete;
    QelAlembicMeshImporter& operator=(const QelAlembicMeshImporter&) = delete;

    // Null for any other schema or when the mesh cannot be built (nothing is left in the scene).
    QelMesh* ImportPolyMesh(const Alembic::Abc::IObject& object, QelScene* scene, double time);

    bool CountPoints(const Alembic::Abc::IObject& object, unsigned& count);
    // Expanded normals of an accepted scope (varying, vertex, face-varying).
    bool CountNormals(const Alembic::Abc::IObject& object, unsigned& count);
    // UV values, not expanded.
    bool CountUVs(const Alembic::Abc::IObject& object, unsigned& count);

    // Each fills count x 3 (x 2 for UVs) floats only when the sample holds exactly count values.
    bool ReadPointsSample(const Alembic::Abc::IObject& object, float* buffer, unsigned& count, double time);
    bool ReadNormalsSample(const Alembic::Abc::IObject& object, float* buffer, unsigned& count, double time);
    bool ReadUVsSample(const Alembic::Abc::IObject& object, float* buffer, unsigned& count, double time);

    // Grows the scratch buffer to at least floatCount floats; false when it cannot.
    bool ReserveBuffer(uint64_t floatCount);

    // The same reads over parameters already opened (the cache channels keep theirs).
    static bool CountOf(const Alembic::Abc::IArrayProperty& property, double time, uint64_t& count);
    static bool ReadPoints(const Alembic::Abc::IArrayProperty& positions, float* buffer, unsigned count, double time);
    static bool NormalsAccepted(const Alembic::AbcGeom::IGeomParam& normals);

private:
    // Per polygon vertex of the mesh, the face-vertex of the file it came from.
    void AddNormals(double time, QelMesh* mesh, const Alembic::AbcGeom::IGeomParam& normals, unsigned count,
                    bool reversed, const std::vector<uint32_t>& origin, uint64_t faceVertices);
    void AddUVs(double time, QelMesh* mesh, const Alembic::AbcGeom::IGeomParam& uvs, unsigned count,
                const std::vector<uint32_t>& origin, uint64_t faceVertices);

    float* mBuffer = nullptr;
    uint64_t mBufferBytes = 0;
};
