// Model records of version-6 files and the content of node attributes: a node's record carries the
// attribute it holds (its properties in the node's block, its content after the model fields)
// unless the attribute is a separately written geometry, which gets a record of its own.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/geometry/QelSubDiv.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelSkeleton.h"

bool QelNativeWriter6::WriteModelContent(QelNode* node)
{
    mFile->WriteIntField("Version", 232);
    // The node's properties are written as they stand: copying the pivot records into them first
    // would change the caller's node.
    StepAndWriteObjectProperties(node);
    mFile->WriteIntField("MultiLayer", 0);
    mFile->WriteIntField("MultiTake", 0);
    QelWriteNativeShading(*mFile, node);
    QelWriteNativeCulling(*mFile, node);
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (IsSeparateGeometry(attribute)) return true;
    mCurrentNode = node;
    WriteNodeAttributeContent(attribute);
    mCurrentNode = nullptr;
    return true;
}

void QelNativeWriter6::WriteSubdivision(QelNodeAttribute* attribute)
{
    auto* subdivision = static_cast<QelSubDiv*>(attribute);
    mFile->WriteIntField("GeometryVersion", 100);
    mFile->WriteIntField("LevelCount", subdivision->GetLevelCount());
    mFile->WriteIntField("CurrentLevel", subdivision->GetCurrentLevel());
    mFile->WriteIntField("Smoothness", subdivision->GetSmoothness());
}

void QelNativeWriter6::WriteNodeAttributeContent(QelNodeAttribute* attribute)
{
    using T = QelAttributeType;
    if (!attribute) {
        mFile->WriteStringField("TypeFlags", "Null");
        return;
    }
    if (!attribute->GetObjectFlags(kQelObjectFlagSavable)) return;
    const bool loaded = !attribute->IsContentLoaded() && attribute->ContentLoad() == 1;
    const T type = attribute->GetAttributeType();
    bool closing = true;
    switch (type) {
    case T::Null: QelWriteNativeTypeFlags(*mFile, attribute); break;
    case T::Marker:
        if (QelNode* node = attribute->GetNode(0)) QelWriteNativeTypeFlags(*mFile, node);
        break;
    case T::Skeleton: {
        const int skeletonType = static_cast<QelSkeleton*>(attribute)->GetSkeletonType();
        QelNode* node = attribute->GetNode(0);
        if (skeletonType >= 0 && skeletonType <= 3 && node) QelWriteNativeTypeFlags(*mFile, node);
        break;
    }
    case T::Camera: QelWriteNativeCamera(*mFile, static_cast<QelCamera*>(attribute)); break;
    case T::Light: QelWriteNativeLight(*mFile); break;
    // LOD groups carry the closing fields only.
    case T::LODGroup: break;
    default:
        // Without models the other kinds are written as null attributes.
        if (!GetOption(QelNativeExportOptions::kModel, true)) {
            mFile->WriteStringField("TypeFlags", "Null");
            closing = false;
            break;
        }
        switch (type) {
        case T::CameraStereo: {
            auto* stereo = static_cast<QelCameraStereo*>(attribute);
            QelNode* node = stereo->GetNode(0);
            if (!node) break;
            QelWriteNativeTypeFlags(*mFile, node);
            mFile->WriteIntField("Version", 100);
            if (GetOption(QelNativeExportOptions::kEmbedded, false) && mFile->IsBinary()) {
                mFile->BeginWriteField("PrecompFileContent");
                mFile->WriteEmbeddedFile(stereo->PrecompFileName.Get<QelString>(),
                                         stereo->RelativePrecompFileName.Get<QelString>());
                mFile->EndWriteField();
            }
            if (QelCamera* left = stereo->GetLeftCamera()) QelWriteNativeCamera(*mFile, left);
            if (QelCamera* right = stereo->GetRightCamera()) QelWriteNativeCamera(*mFile, right);
            break;
        }
        case T::CameraSwitcher: QelWriteNativeCameraSwitcher(*mFile, static_cast<QelCameraSwitcher*>(attribute)); break;
        case T::SubDiv: WriteSubdivision(attribute); break;
        case T::Mesh: WriteMesh(static_cast<QelMesh*>(attribute)); break;
        case T::Nurbs: WriteNurbs(static_cast<QelNurbs*>(attribute)); break;
        case T::Patch: WritePatch(static_cast<QelPatch*>(attribute)); break;
        case T::NurbsCurve: WriteNurbsCurve(static_cast<QelNurbsCurve*>(attribute)); break;
        case T::TrimNurbsSurface: WriteTrimNurbsSurface(static_cast<QelTrimNurbsSurface*>(attribute)); break;
        case T::Boundary: WriteBoundary(static_cast<QelBoundary*>(attribute)); break;
        case T::NurbsSurface: WriteNurbsSurface(static_cast<QelNurbsSurface*>(attribute)); break;
        // Shapes are written inside their base geometry.
        case T::Shape: break;
        default: closing = false; break;
        }
        break;
    }
    if (closing) {
        mFile->WriteStringField("NodeAttributeName", attribute->GetNameWithTypePrefix());
        QelString reference;
        const QelObject* source = attribute->GetReferenceSource();
        if (source && mReferences && mReferences->Find(source, reference))
            mFile->WriteStringField("NodeAttributeRefTo", reference);
    }
    // What this call loaded goes again; a shape keeps its content.
    if (loaded && type != T::Shape) attribute->ContentUnload();
}
