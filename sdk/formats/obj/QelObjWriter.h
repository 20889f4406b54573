// QelObjWriter: writes every mesh of a scene into one OBJ file in world coordinates, with texture
// coordinates, normals and material assignments, and the materials into a library beside it
// (the output's file name, lowered, with ".mtl" for ".obj"), copying the diffuse images into the
// output folder. The meshes written are triangle copies of the scene's geometry; deformed triangle
// meshes keep their baked vertices when the Deformation option is on. Names, materials, textures
// and layers the preparation changes are put back after the write (QelWriterSceneRecord). One
// writer writes one file.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"
#include "sdk/io/QelNameUniquifier.h"

class QelExporter;
class QelFile;
class QelMesh;
class QelObjTextWriter;
class QelSurfaceMaterial;

class QelObjWriter : public QelWriter {
public:
    static constexpr const char* kTriangulateOption = "Export|AdvOptGrp|FileFormat|Obj|Triangulate";
    static constexpr const char* kDeformationOption = "Export|AdvOptGrp|FileFormat|Obj|Deformation";

    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    QelObjWriter(QelManager* manager, int writerId, QelStatus* status);
    ~QelObjWriter() override;

    bool CreateOutputStream(QelStream* stream, void* streamData) override;
    // Creates the path's folder (and its parents) first. The target is replaced only by a write
    // that succeeds: until then the text goes to a temporary file beside it.
    bool CreateOutputFile(const char* path) override;
    // A file opened and never written whole leaves the target as it was.
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    bool GetWriteOptions() override;
    // The document must be a scene.
    bool Write(QelDocument* document) override;
    // Notes the scene for the restore after the write, then name conversion and textures into
    // layer elements.
    bool PrepareScene(QelScene* scene) override;
    // Textures back onto the materials; answers false. Write does not call it.
    bool RestoreScene(QelScene* scene) override;

private:
    // A (material, texture) pair written to the library.
    struct MaterialPair {
        QelObject* material;
        QelObject* texture;
    };
    struct MaterialPairLess {
        bool operator()(const MaterialPair& a, const MaterialPair& b) const;
    };

    // Depth first from the node, a node before its children: geometry triangulated; true when some
    // node has a material or a diffuse texture.
    bool PrepareGeometry(QelNode* node);
    void WriteMeshes(QelNode* node, QelObjTextWriter& obj, QelObjTextWriter* mtl);
    void WriteMesh(QelNode& node, QelMesh& mesh, QelObjTextWriter& obj, QelObjTextWriter* mtl);
    // Opens the library beside the output; the name written after "mtllib".
    bool OpenMaterialLibrary();
    // The library name of the (material, texture) pair, writing its block the first time.
    QelString MaterialName(QelObject* material, QelObject* texture, QelObjTextWriter* mtl);
    void WriteMaterialBlock(const QelString& name, QelObject* material, QelObject* texture, QelObjTextWriter& mtl);
    // The image of a file texture next to the output; its file name, or empty when it has none.
    QelString CopyTexture(QelObject* texture);

    QelFile* mObjFile;
    QelFile* mMtlFile;
    QelString mPath;
    // The files are written under these temporary names beside their targets and renamed over
    // them at the end of a write that went through whole.
    QelString mObjTemporary;
    QelString mMtlTemporary;
    QelString mMtlTarget;
    QelString mLibraryName;
    bool mTriangulate = true;
    bool mDeformation = true;
    bool mMaterials = false;
    int mNextVertex = 1;
    int mNextUV = 1;
    int mNextNormal = 1;
    QelSurfaceMaterial* mDefaultMaterial = nullptr;
    QelRedBlackTree<MaterialPair, QelString, MaterialPairLess> mWritten; // pair -> its library name
    QelNameUniquifier mUniquifier;
    QelWriterSceneRecord mRecord;
};
