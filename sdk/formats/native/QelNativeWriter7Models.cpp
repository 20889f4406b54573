// Model and node-attribute records of version-7 files: a node as "Model" (version, property block,
// shading letter, culling), an attribute as "NodeAttribute" or "Geometry" with the content of its
// kind: type flags of nulls, markers and skeletons, cameras, stereo cameras, camera switchers and
// lights here, geometry in the geometry file.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelSkeleton.h"

namespace {

int AttributeType(const QelNodeAttribute* attribute) { return int(attribute->GetAttributeType()); }

} // namespace

bool QelNativeWriter7Impl::WriteModelObject(QelObject* object)
{
    auto* node = static_cast<QelNode*>(object);
    const QelString subType = node->GetTypeName();
    WriteObjectHeader(node, "Model", subType);
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 232);
    WriteModelProperties(node);
    WriteShading(node);
    WriteCulling(node);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter7Impl::WriteModelProperties(QelNode* node)
{
    // The node's properties are written as they stand: copying the pivot records into them first
    // would change the caller's node (its limit records do not always agree with its properties).
    StepAndWriteObjectProperties(node);
}

void QelNativeWriter7Impl::WriteShading(QelNode* node) { QelWriteNativeShading(*mFile, node); }

void QelNativeWriter7Impl::WriteCulling(QelNode* node) { QelWriteNativeCulling(*mFile, node); }

bool QelNativeWriter7Impl::WriteNodeAttributeObject(QelObject* object)
{
    auto* attribute = static_cast<QelNodeAttribute*>(object);
    const int type = AttributeType(attribute);
    if (type == 0) {
        // A class the SDK knows by no code: its own file type name, its class name, no content.
        const QelClassId id = attribute->GetRuntimeClassId();
        if (!WriteObjectHeader(attribute, id.GetFileTypeName(false), id.GetName())) return false;
        mFile->BeginWriteBlock();
        StepAndWriteObjectProperties(attribute);
    } else {
        const bool geometry = attribute->GetClassId().Is(QelGeometryBase::ClassId);
        const QelString subType = attribute->GetTypeName();
        if (!WriteObjectHeader(attribute, geometry ? "Geometry" : "NodeAttribute", subType)) return false;
        mFile->BeginWriteBlock();
        StepAndWriteObjectProperties(attribute);
        WriteNodeAttributeContent(attribute);
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter7Impl::WriteTypeFlags(QelObject* object) { QelWriteNativeTypeFlags(*mFile, object); }

void QelNativeWriter7Impl::WriteNullAttribute(QelNodeAttribute* attribute)
{
    if (attribute) WriteTypeFlags(attribute);
    else mFile->WriteStringField("TypeFlags", "Null");
}

void QelNativeWriter7Impl::WriteSkeletonAttribute(QelSkeleton* skeleton)
{
    const int type = skeleton->GetSkeletonType();
    if (type < 0 || type > 3) return;
    if (QelNode* node = skeleton->GetNode(0)) WriteTypeFlags(node);
}

void QelNativeWriter7Impl::WriteNodeAttributeContent(QelNodeAttribute* attribute)
{
    using T = QelAttributeType;
    if (!attribute) {
        WriteNullAttribute(nullptr);
        return;
    }
    if (!attribute->GetObjectFlags(kQelObjectFlagSavable)) return;
    const bool loaded = !attribute->IsContentLoaded() && attribute->ContentLoad() == 1;
    const T type = attribute->GetAttributeType();
    const bool model = GetOption(QelNativeExportOptions::kModel, true);
    const bool always = type == T::Null || type == T::Marker || type == T::Skeleton || type == T::Camera ||
                        type == T::Light;
    if (model || always) {
        switch (type) {
        case T::Null: WriteNullAttribute(attribute); break;
        case T::Marker:
            if (QelNode* node = attribute->GetNode(0)) WriteTypeFlags(node);
            break;
        case T::Skeleton: WriteSkeletonAttribute(static_cast<QelSkeleton*>(attribute)); break;
        case T::Mesh: WriteMesh(static_cast<QelMesh*>(attribute)); break;
        case T::Nurbs: WriteNurbs(static_cast<QelNurbs*>(attribute)); break;
        case T::Patch: WritePatch(static_cast<QelPatch*>(attribute)); break;
        case T::Camera: WriteCamera(static_cast<QelCamera*>(attribute)); break;
        case T::CameraStereo: WriteCameraStereo(static_cast<QelCameraStereo*>(attribute)); break;
        case T::CameraSwitcher: WriteCameraSwitcher(static_cast<QelCameraSwitcher*>(attribute)); break;
        case T::Light: WriteLight(); break;
        case T::NurbsCurve: WriteNurbsCurve(static_cast<QelNurbsCurve*>(attribute)); break;
        case T::TrimNurbsSurface: WriteTrimNurbsSurface(static_cast<QelTrimNurbsSurface*>(attribute)); break;
        case T::Boundary: WriteBoundary(static_cast<QelBoundary*>(attribute)); break;
        case T::NurbsSurface: WriteNurbsSurface(static_cast<QelNurbsSurface*>(attribute)); break;
        case T::Shape: WriteShape(static_cast<QelShape*>(attribute)); break;
        case T::Line: WriteLine(static_cast<QelLine*>(attribute)); break;
        default: break;
        }
    } else if (type != T::Unspecified && type != T::LODGroup && type != T::CachedEffect) {
        WriteNullAttribute(nullptr);
    }
    // What this call loaded goes again; a shape keeps its content.
    if (loaded && type != T::Shape) attribute->ContentUnload();
}

bool QelNativeWriter7Impl::WriteCamera(QelCamera* camera) { return QelWriteNativeCamera(*mFile, camera); }

bool QelNativeWriter7Impl::WriteCameraStereo(QelCameraStereo* stereo)
{
    QelNode* node = stereo ? stereo->GetNode(0) : nullptr;
    if (!node) return false;
    WriteTypeFlags(node);
    mFile->WriteIntField("Version", 100);
    if (GetOption(QelNativeExportOptions::kEmbedded, false)) {
        const QelString absolute = stereo->PrecompFileName.Get<QelString>();
        const QelString relative = stereo->RelativePrecompFileName.Get<QelString>();
        mFile->BeginWriteField("PrecompFileContent");
        mFile->WriteEmbeddedFile(absolute, relative);
        mFile->EndWriteField();
    }
    if (QelCamera* left = stereo->GetLeftCamera()) WriteCamera(left);
    if (QelCamera* right = stereo->GetRightCamera()) WriteCamera(right);
    return true;
}

void QelNativeWriter7Impl::WriteCameraSwitcher(QelCameraSwitcher* switcher)
{
    QelWriteNativeCameraSwitcher(*mFile, switcher);
}

void QelNativeWriter7Impl::WriteLight() { QelWriteNativeLight(*mFile); }
