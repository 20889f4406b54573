// QelObjReader: reads an OBJ geometry file into a scene. Every group of faces becomes a node with a
// mesh (built once the whole file is parsed, groups in case-insensitive name order), every rational
// B-spline surface block a node with a NURBS surface (built at its "end"). Materials named by
// "usemtl" come from the libraries of the "mtllib" statements, looked up the first time a name is
// used and cached for the rest of the read. Problems that do not stop the read (a missing library
// or material, an unsupported statement) become details of the manager's "Reading or writing
// file." notification, as does a read that finds no face or surface (an empty scene). A mesh's
// UVs and normals are indexed by polygon vertex into the run of the file's "vt" and "vn" tables
// its corners use, so a value the file gives once is stored once. Text saved as UTF-16 (with its
// byte-order mark) is decoded first. One reader reads one file.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/obj/QelObjNameTable.h"
#include "sdk/formats/obj/QelObjRecords.h"
#include "sdk/formats/obj/QelObjValueTable.h"
#include "sdk/io/QelNameUniquifier.h"
#include "sdk/io/QelReader.h"

#include <cstdint>
#include <string_view>

class QelFile;
class QelFileTexture;
class QelImporter;
class QelMesh;
class QelObjMaterialLibrary;
class QelObjTextScanner;
class QelSurfaceMaterial;

class QelObjReader : public QelReader {
public:
    static constexpr const char* kReferenceNodeOption = "Import|AdvOptGrp|FileFormat|Obj|ReferenceNode";

    // The registry's create callback: a reader with the importer's status and IO settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    QelObjReader(QelManager* manager, int formatId, QelStatus* status);
    ~QelObjReader() override;

    using QelReader::OpenFile;
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool mayOpenSection) override;
    // The document must be a scene.
    bool Read(QelDocument* document) override;

    // Material libraries. Opens every library the text names (names separated by blanks); a name is
    // looked for next to the OBJ file first, then as written. True when there was a name and every
    // one could be read, or when the whole text names one library (a name with blanks).
    bool OpenMaterialLibraries(std::string_view names);
    bool OpenMaterialLibrary(std::string_view name);
    // The first open library that defines the name makes the material (Lambert below illumination
    // model 2, else Phong) and its diffuse texture (null without "map_Kd"). False, both null, when
    // no library defines it.
    bool ReadMaterial(const char* name, QelSurfaceMaterial*& material, QelFileTexture*& texture);
    bool CloseMaterialLibraries();

private:
    struct CachedMaterial {
        QelSurfaceMaterial* material;
        QelFileTexture* texture;
        int libraryCount; // libraries open when the name was searched
        int pair;         // its entry in mPairs
    };
    // The current values statements set for the ones after them.
    struct ParseState {
        QelString groupName;
        QelObjGroup* group = nullptr; // the record of groupName, once a face named it
        QelSurfaceMaterial* material = nullptr;
        QelFileTexture* texture = nullptr;
        int pair = 0; // material and texture as an entry of mPairs
        int smoothingGroup = 0;
        int curveType = 0;
        bool rational = false;
        int uDegree = 0;
        int vDegree = 0;
    };

    // False when a statement's data cannot be parsed (or the text cannot be scanned).
    bool ParseFile(QelObjTextScanner& scanner, QelScene& scene);
    bool ParseStatement(QelObjTextScanner& scanner, QelScene& scene, ParseState& state);
    void UseMaterial(std::string_view rest, ParseState& state);
    bool AddFace(std::string_view rest, ParseState& state);
    // Reads a "surf" block through its "end" and builds its node.
    bool ParseSurface(QelObjTextScanner& scanner, QelScene& scene, ParseState& state, std::string_view rest);
    // Parses one corner "p", "p/t", "p/t/n" or "p//n"; false when its position index is missing or 0.
    bool ParseCorner(std::string_view word, int64_t& position, int64_t& uv, int64_t& normal) const;
    // Each text goes to the notification once per read, however often the file repeats it.
    void Notify(const QelString& text);
    static constexpr int kMaxNotes = 100;

    // Scene building.
    // Gives back the spare room of the parsed arrays, and the parse's name tables, before the meshes are made.
    void FitTables();
    bool BuildGroupNodes(QelScene& scene);
    // last: no group follows, so the file's tables may go once this mesh has copied them.
    QelMesh* BuildMesh(QelObjGroup& group, QelNode* node, QelScene& scene, bool last);
    void BuildSurfaceNode(QelScene& scene, const QelObjSurface& surface, const char* name);
    void FreeGroups();
    // Turns the textures the meshes hold in their layers into connections on their materials.
    void ConnectTextures(QelScene& scene);

    QelFile* mFile;
    QelScene* mScene = nullptr; // the scene being read, which owns every object made
    QelString mPath;
    bool mReferenceNode = true;
    int mGeometryNodes = 0; // mesh and surface nodes this read made: none is an empty scene
    QelNameUniquifier mUniquifier;
    bool mNormalsSeen = false;
    // Statements read and those whose keyword no OBJ file uses: a file of nothing but the latter
    // is not an OBJ file.
    int64_t mStatements = 0;
    int64_t mUnknownStatements = 0;
    bool mMaterialsEnabled = false;
    bool mTexturesPresent = false;
    // Groups by their name in lower case (names differing only in case are one group), and in the
    // order the file first used them; each record keeps its first spelling for its node.
    QelObjNameTable<QelObjGroup*> mGroupIndex;
    QelArray<QelObjGroup*> mGroups;
    QelObjNameTable<CachedMaterial> mMaterialCache;
    QelArray<QelObjMaterialLibrary*> mLibraries;
    QelRedBlackTree<QelString> mLibraryPaths; // every library read, so a file naming one again reads it once
    QelArray<QelVector4> mPositions;
    QelObjValueTable<QelVector2> mUVs;
    QelObjValueTable<QelVector4> mNormals;
    QelArray<QelVector4> mParameterVertices;
    QelArray<QelObjMaterialPair> mPairs; // every (material, texture) a face was read with; 0 is none
    QelArray<int> mPairIndices; // while meshes are built: a pair's material and texture index on the mesh
    QelRedBlackTree<QelString> mNotified;
};
