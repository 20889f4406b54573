// The OBJ writer: output files, the write driver and the scene preparation. Meshes are written in
// QelObjWriterMeshes.cpp, materials and their images in QelObjWriterMaterials.cpp.
#include "sdk/formats/obj/QelObjWriter.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/formats/obj/QelObjTextWriter.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelSceneNameConverter.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

namespace {

constexpr const char* kObjHeader = "# \n# Drevantis OBJ file\n# Created with Sorvane QEL\n# \n";
constexpr const char* kMtlHeader = "# \n# Drevantis material file\n# Created with Sorvane QEL\n# \n";

// Geometry the writer turns into triangle meshes: meshes, NURBS, patches and NURBS surfaces.
bool IsTriangulated(const QelNodeAttribute* attribute)
{
    if (!attribute) return false;
    const int type = int(attribute->GetAttributeType());
    return type == 4 || type == 5 || type == 6 || type == 16;
}

} // namespace

QelWriter* QelObjWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelObjWriter* writer = QelNew<QelObjWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelObjWriter::QelObjWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelWriter(manager, writerId, status), mObjFile(QelNew<QelFile>()), mMtlFile(QelNew<QelFile>()),
      mRecord(manager)
{
}

QelObjWriter::~QelObjWriter()
{
    CloseOutputFile();
    QelObjFileSupport::Discard(mMtlFile, mMtlTemporary);
    if (mMtlFile && mMtlFile->IsOpen()) mMtlFile->Close();
    QelDelete(mObjFile);
    QelDelete(mMtlFile);
}

bool QelObjWriter::CreateOutputStream(QelStream*, void*) { return false; }

bool QelObjWriter::CreateOutputFile(const char* path)
{
    return QelObjFileSupport::OpenReplacing(mObjFile, path, mPath, mObjTemporary, mStatus);
}

bool QelObjWriter::CloseOutputFile()
{
    QelObjFileSupport::Discard(mObjFile, mObjTemporary);
    QelObjFileSupport::Close(mObjFile, mPath);
    return true;
}

bool QelObjWriter::IsOutputFileOpen() { return mObjFile && mObjFile->IsOpen(); }

bool QelObjWriter::GetWriteOptions() { return true; }

bool QelObjWriter::PrepareScene(QelScene* scene)
{
    mRecord.Remember(scene);
    // The OBJ naming rules: clashes numbered, invalid characters replaced, name spaces kept apart.
    QelSceneNameConverter names(scene);
    names.Convert(3);
    QelMaterialConverter converter(mManager, mStatus);
    converter.AssignTexturesToLayerElements(scene);
    return true;
}

bool QelObjWriter::RestoreScene(QelScene* scene)
{
    QelMaterialConverter converter(mManager, mStatus);
    converter.ConnectTexturesToMaterials(scene);
    return false;
}

bool QelObjWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsOutputFileOpen(), mStatus);
    if (!scene) return false;
    PrepareScene(scene);
    mTriangulate = mIOSettings ? mIOSettings->GetBoolProp(kTriangulateOption, true) : true;
    mDeformation = mIOSettings ? mIOSettings->GetBoolProp(kDeformationOption, true) : true;
    mMaterials = PrepareGeometry(scene->GetRootNode());

    bool written = true;
    {
        QelObjTextWriter obj(*mObjFile);
        obj.Text(kObjHeader);
        QelObjTextWriter* mtl = nullptr;
        if (mMaterials) {
            if (OpenMaterialLibrary()) {
                mtl = QelNew<QelObjTextWriter>(*mMtlFile);
                if (mtl) mtl->Text(kMtlHeader);
            }
            obj.Text("mtllib ").Name(mLibraryName).Text("\n\n");
            mDefaultMaterial = QelSurfaceMaterial::Create(mManager, mUniquifier.MakeUnique("default"));
        }
        WriteMeshes(scene->GetRootNode(), obj, mtl);
        written = obj.Flush();
        if (mtl) written = mtl->Flush() && written;
        QelDelete(mtl);
    }
    if (mDefaultMaterial) mDefaultMaterial->Destroy();
    mDefaultMaterial = nullptr;
    mWritten.Clear();
    // Both files take their names only when both went through whole; the library goes first, so
    // an OBJ file never names a library that was not made. A short write anywhere (a full disk)
    // leaves the old files as they were.
    if (written && !mMtlTemporary.IsEmpty()) written = QelObjFileSupport::Commit(mMtlFile, mMtlTemporary, mMtlTarget);
    if (written) written = QelObjFileSupport::Commit(mObjFile, mObjTemporary, mPath);
    QelObjFileSupport::Discard(mMtlFile, mMtlTemporary);
    QelObjFileSupport::Discard(mObjFile, mObjTemporary);
    if (mMtlFile->IsOpen()) mMtlFile->Close();
    mLibraryName.Clear();
    mMtlTarget.Clear();
    mRecord.Restore();
    // A file that could not be written whole is no success.
    if (!written) QelObjFileSupport::SetFailure(mStatus, "Unable to write the file");
    return written;
}

bool QelObjWriter::PrepareGeometry(QelNode* root)
{
    if (!root) return false;
    bool materials = false;
    // Depth first, a node before its children, on a stack of our own: hierarchies can be deep.
    QelArray<QelNode*> pending;
    pending.Add(root);
    while (pending.GetCount() > 0) {
        QelNode* node = pending.RemoveLast();
        if (!node) continue;
        if (IsTriangulated(node->GetNodeAttribute())) mRecord.Triangulate(node->GetNodeAttribute());
        if (QelGeometry* geometry = node->GetGeometry()) {
            const QelLayer* layer = geometry->GetLayer(0);
            QelLayerElementTexture* textures = layer ? layer->GetTextures(QelLayer::kFirstChannel) : nullptr;
            if (node->GetMaterialCount() > 0 || (textures && textures->GetDirectCount() > 0)) materials = true;
        }
        for (int i = node->GetChildCount() - 1; i >= 0; --i) pending.Add(node->GetChild(i));
    }
    return materials;
}

void QelObjWriter::WriteMeshes(QelNode* root, QelObjTextWriter& obj, QelObjTextWriter* mtl)
{
    QelArray<QelNode*> pending;
    if (root) pending.Add(root);
    while (pending.GetCount() > 0) {
        QelNode* node = pending.RemoveLast();
        if (!node) continue;
        if (QelMesh* mesh = QelCast<QelMesh>(node->GetNodeAttribute())) WriteMesh(*node, *mesh, obj, mtl);
        for (int i = node->GetChildCount() - 1; i >= 0; --i) pending.Add(node->GetChild(i));
    }
}
