// The sections of a version-7 file before the objects: header (scene information, global
// settings), documents, references and definitions with their property templates; and the two
// steps that only set the file up, compression and password.
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelSceneReference.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelProceduralTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

namespace {

const char* FileTypeNameOf(const QelObject* object) { return object->GetRuntimeClassId().GetFileTypeName(true); }

// The classes that have a record writer of their own: the generic loop leaves their objects out.
// QelCache is the cache subsystem's class, looked up by name.
const QelClassId* const kOwnWriterClasses[] = {
    &QelSurfaceMaterial::ClassId, &QelVideo::ClassId, &QelTexture::ClassId, &QelImplementation::ClassId,
    &QelBindingTable::ClassId, &QelBindingOperator::ClassId, &QelFileTexture::ClassId, &QelLayeredTexture::ClassId,
    &QelProceduralTexture::ClassId, &QelCollection::ClassId, &QelSelectionNode::ClassId, &QelSelectionSet::ClassId,
    &QelThumbnail::ClassId, nullptr /* QelCache */, &QelDocument::ClassId, &QelGeometry::ClassId, &QelMesh::ClassId,
    &QelNurbs::ClassId, &QelPatch::ClassId, &QelNurbsCurve::ClassId, &QelBoundary::ClassId, &QelNurbsSurface::ClassId,
    &QelGeometryWeightedMap::ClassId, &QelSkin::ClassId, &QelBlendShape::ClassId, &QelBlendShapeChannel::ClassId,
    &QelCluster::ClassId, &QelVertexCacheDeformer::ClassId, &QelConstraint::ClassId, &QelNode::ClassId,
    &QelCharacter::ClassId, &QelCharacterPose::ClassId, &QelControlSetPlug::ClassId, &QelPose::ClassId,
    &QelNodeAttribute::ClassId, &QelLayerContainer::ClassId, &QelGenericNode::ClassId, &QelGlobalSettings::ClassId,
    &QelDocumentInfo::ClassId, &QelAnimCurve::ClassId, &QelAnimCurveNode::ClassId, &QelAnimLayer::ClassId,
    &QelAnimStack::ClassId, &QelContainer::ClassId, &QelSceneReference::ClassId,
};

constexpr const char* kRule = "------------------------------------------------------------------";

} // namespace

void QelNativeWriter7Impl::WriteSectionBanner(const char* title)
{
    mFile->WriteComment("");
    mFile->WriteComment(title);
    mFile->WriteComment(kRule);
    mFile->WriteComment("");
}

void QelNativeWriter7Impl::ApplyCompressionOptions()
{
    namespace O = QelNativeExportOptions;
    mFile->SetArrayCompression(GetOption(O::kCompressArrays, true));
    mFile->SetArrayCompressionMinSize(mIOSettings ? mIOSettings->GetIntProp(O::kCompressMinSize, 1024) : 1024);
    mFile->SetArrayCompressionLevel(mIOSettings ? mIOSettings->GetIntProp(O::kCompressLevel, 1) : 1);
}

bool QelNativeWriter7Impl::WriteHeader(QelDocument* document)
{
    if (mFile->WriteFileHeader()) {
        QelFileHeaderInfo info;
        info.mCurrentCameraResolution.mValid = false;
        mFile->BeginHeaderExtension();
        mFile->WriteHeaderExtension(&info);
        if (document->GetDocumentInfo()) WriteSceneInfo(document->GetDocumentInfo());
        mFile->EndHeaderExtension();
        mFile->BeginMainSection();
        int major = 0, minor = 0, revision = 0;
        QelNativeFile::SplitVersion(mFile->GetSectionVersion(0), major, minor, revision);
        QelScene* scene = QelCast<QelScene>(document);
        if ((minor > 0 || revision > 0) && scene) WriteGlobalSettings(scene->GetGlobalSettings());
        if (!mStatus || mStatus->GetCode() == kQelStatusSuccess) return true;
    }
    if (mStatus && mStatus->GetCode() != kQelStatusSuccess)
        mStatus->SetCode(kQelStatusFailure, "File is corrupted (or invalid)");
    return false;
}

void QelNativeWriter7Impl::WriteSceneInfo(QelDocumentInfo* info) { QelWriteNativeSceneInfo(*this, info); }

bool QelNativeWriter7Impl::WriteThumbnailRecord(QelThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == 0) return true;
    mFile->BeginWriteField("Thumbnail");
    mFile->BeginWriteBlock();
    QelWriteNativeThumbnailFields(*mFile, thumbnail, true);
    StepAndWriteObjectProperties(thumbnail);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter7Impl::WriteGlobalSettings(QelGlobalSettings* settings)
{
    if (!settings) return;
    mFile->BeginWriteField("GlobalSettings");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 1000);
    StepAndWriteObjectProperties(settings);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter7Impl::CollectDocuments(QelArray<QelDocument*>& documents, QelDocument* document)
{
    if (!document) return;
    // Pre-order on a work list: a deep nesting costs no native stack.
    QelArray<QelDocument*> pending;
    QelRedBlackTree<QelDocument*> listed;
    for (int i = 0; i < documents.GetCount(); ++i) listed.Insert(documents[i]);
    pending.Add(document);
    while (pending.GetCount() > 0) {
        QelDocument* d = pending.RemoveLast();
        if (!d || !listed.Insert(d).inserted) continue;
        documents.Add(d);
        const int count = d->GetSourceObjectCount<QelDocument>();
        for (int i = count - 1; i >= 0; --i) pending.Add(d->GetSourceObject<QelDocument>(i));
    }
}

bool QelNativeWriter7Impl::WriteDocumentsSection(QelDocument* document)
{
    if (!document) return false;
    QelArray<QelDocument*> documents;
    CollectDocuments(documents, document);
    WriteSectionBanner(" Documents Description");
    mFile->BeginWriteField("Documents");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Count", documents.GetCount());
    bool ok = true;
    for (int i = 0; i < documents.GetCount() && ok; ++i) ok = WriteDocumentRecord(documents[i], i > 0);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return CheckDiskSpace() && ok;
}

bool QelNativeWriter7Impl::WriteDocumentRecord(QelDocument* document, bool notFirst)
{
    mFile->BeginWriteField("Document");
    mFile->WriteLongLong(IdOf(document));
    mFile->WriteString(document->GetName());
    mFile->WriteString(FileTypeNameOf(document));
    mFile->BeginWriteBlock();
    StepAndWriteObjectProperties(document);
    if (QelScene* scene = QelCast<QelScene>(document)) mFile->WriteLongLongField("RootNode", IdOf(scene->GetRootNode()));
    if (notFirst && document->GetDocumentInfo()) WriteSceneInfo(document->GetDocumentInfo());
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return !mStatus || mStatus->GetCode() == kQelStatusSuccess;
}

bool QelNativeWriter7Impl::WriteReferencesSection(QelDocument* document, QelReferenceNameList* references)
{
    WriteSectionBanner(" Document References");
    QelWriteNativeReferences(*mFile, document, references, 7,
                             [this](const QelObject* object) { return IdOf(object); });
    return CheckDiskSpace();
}

void QelNativeWriter7Impl::CountObjectTypes(QelDocument* document)
{
    if (!document) return;
    const QelScene* scene = QelCast<QelScene>(document);
    const QelObject* root = scene ? scene->GetRootNode() : nullptr;
    const bool characters = GetOption(QelNativeExportOptions::kCharacter, true);
    const QelProperty& members = document->GetRootProperty();
    const int count = members.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* object = members.GetSourceObject(i);
        if (!object || object == root || !object->GetObjectFlags(kQelObjectFlagSavable)) continue;
        const QelClassId classId = object->GetRuntimeClassId();
        if (classId.Is(QelDocument::ClassId)) {
            CountObjectTypes(static_cast<QelDocument*>(object));
            continue;
        }
        auto* constraint = QelCast<QelConstraint>(object);
        if (constraint && characters && constraint->GetConstraintType() == kQelConstraintCharacter)
            mObjectTypes.Add("Character", classId, object->IsRuntimePlug());
        else
            mObjectTypes.Add(classId.GetFileTypeName(true), classId, object->IsRuntimePlug());
    }
}

void QelNativeWriter7Impl::SetObjectTypeFlags()
{
    const QelClassId cache = QelManager::FindClass("QelCache");
    for (int i = 0; i < mObjectTypes.GetCount(); ++i) {
        QelObjectTypeEntry* entry = mObjectTypes.GetAt(i);
        const QelClassId& id = entry->classId;
        if (!id.Is(QelCollectionExclusive::ClassId)) {
            for (const QelClassId* own : kOwnWriterClasses) {
                if (id.Is(own ? *own : cache)) {
                    entry->generic = false;
                    break;
                }
            }
        }
        if (id.Is(QelDocumentInfo::ClassId) || id.Is(QelGlobalSettings::ClassId) || id.Is(QelDocument::ClassId))
            entry->writeTemplate = false;
    }
}

void QelNativeWriter7Impl::WriteDefinitionsSection(QelDocument* document)
{
    if (!document) return;
    mObjectTypes.Clear();
    CountObjectTypes(document);
    if (mProgress) mProgress->SetTotal(float(mObjectTypes.GetTotal()));
    SetObjectTypeFlags();
    mProgressSuspended = true;
    WriteSectionBanner(" Object definitions");
    const int plugins = mManager ? mManager->GetPluginCount() : 0;
    mFile->BeginWriteField("Definitions");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    mFile->WriteIntField("Count", mObjectTypes.GetTotal() + (plugins > 0 ? 1 : 0));
    for (int i = 0; i < mObjectTypes.GetCount(); ++i) {
        const QelObjectTypeEntry* entry = mObjectTypes.GetAt(i);
        mFile->BeginWriteField("ObjectType");
        mFile->WriteString(entry->typeName);
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Count", entry->count);
        if (entry->writeTemplate) WritePropertyTemplate(entry->classId);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    if (plugins > 0) {
        mFile->BeginWriteField("ObjectType");
        mFile->WriteString("PluginParameters");
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Count", plugins);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mProgressSuspended = false;
}

void QelNativeWriter7Impl::WritePropertyTemplate(const QelClassId& classId)
{
    const QelPropertyHandle* handle = classId.GetClassRootProperty();
    if (!handle) return;
    const QelProperty root(*handle);
    if (!root.IsValid()) return;
    const QelProperty first = root.GetFirstDescendant();
    if (!first.IsValid() || first.GetFlag(kQelPropertyFlagNotSavable)) return;
    mFile->BeginWriteField("PropertyTemplate");
    mFile->WriteString(classId.GetName());
    mFile->BeginWriteBlock();
    mFile->BeginWriteField("Properties70");
    mFile->BeginWriteBlock();
    for (QelProperty p = first; p.IsValid(); p = root.GetNextDescendant(p)) WriteProperty(p);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter7Impl::ApplyPassword()
{
    namespace O = QelNativeExportOptions;
    if (!GetOption(O::kPasswordEnable, true) || !mIOSettings) return;
    const QelString password = mIOSettings->GetStringProp(O::kPassword, QelString());
    if (!password.IsEmpty()) mFile->WritePassword(password);
}
