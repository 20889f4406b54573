// The sections of a version-6 file outside the objects, connections and takes: the document
// description, references, definitions with their property templates, the password, the
// "Version5" settings records, the summary section, and the scene information, global settings
// and thumbnail records the other sections use.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelTimeMode.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalLightSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <cstring>

namespace {

// The classes with a record writer of their own; the generic loop leaves their objects out.
// QelCache is the cache subsystem's class, looked up by name. Binding operators have their own
// loop too: written again by the generic one, each came back as two operators of one name.
const QelClassId* const kOwnWriterClasses6[] = {
    &QelSurfaceMaterial::ClassId, &QelVideo::ClassId, &QelTexture::ClassId, &QelImplementation::ClassId,
    &QelBindingTable::ClassId, &QelBindingOperator::ClassId, &QelLayeredTexture::ClassId, &QelCollection::ClassId, &QelThumbnail::ClassId,
    nullptr /* QelCache */, &QelDocument::ClassId, &QelGeometry::ClassId, &QelMesh::ClassId, &QelNurbs::ClassId,
    &QelPatch::ClassId, &QelNurbsCurve::ClassId, &QelBoundary::ClassId, &QelNurbsSurface::ClassId,
    &QelGeometryWeightedMap::ClassId, &QelSkin::ClassId, &QelCluster::ClassId, &QelVertexCacheDeformer::ClassId,
    &QelConstraint::ClassId, &QelNode::ClassId, &QelCharacter::ClassId, &QelCharacterPose::ClassId,
    &QelControlSetPlug::ClassId, &QelPose::ClassId, &QelNodeAttribute::ClassId, &QelLayerContainer::ClassId,
    &QelGenericNode::ClassId, &QelGlobalSettings::ClassId, &QelContainer::ClassId, &QelSelectionNode::ClassId,
};

// The type order of the definitions: these first, at these places, then "Folder" last.
struct TypePlace {
    const char* name;
    int index;
};
constexpr TypePlace kTypePlaces[] = {{"Model", 0},          {"Material", 1},       {"Texture", 2}, {"Video", 3},
                                     {"Constraint", 4},     {"TimelineX", 5},      {"TimelineXTrack", 6},
                                     {"Clip", 7},           {"Folder", -1}};


} // namespace

bool QelNativeWriter6::WriteDocumentDescription(QelDocument* document)
{
    WriteBanner(" Document Description");
    mFile->BeginWriteField("Document");
    mFile->BeginWriteBlock();
    mFile->WriteStringField("Name", document->GetName());
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return CheckDiskSpace();
}

bool QelNativeWriter6::WriteReferencesSection(QelDocument* document, QelReferenceNameList* references)
{
    WriteBanner(" Document References");
    QelWriteNativeReferences(*mFile, document, references, 6, {});
    return CheckDiskSpace();
}

void QelNativeWriter6::CountObjectTypes(QelDocument* document, QelObjectTypeTable& table)
{
    if (!document) return;
    if (QelDocumentInfo* info = document->GetDocumentInfo()) {
        const QelClassId id = info->GetRuntimeClassId();
        table.Add(id.GetFileTypeName(true), id, info->IsRuntimePlug());
    }
    const QelScene* scene = QelCast<QelScene>(document);
    const QelObject* root = scene ? scene->GetRootNode() : nullptr;
    const bool characters = GetOption(QelNativeExportOptions::kCharacter, true);
    const QelProperty& members = document->GetRootProperty();
    const int count = members.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* object = members.GetSourceObject(i);
        if (!object || object == root || !object->GetObjectFlags(kQelObjectFlagSavable)) continue;
        if (!IsWrittenAsOwnObject(object)) continue;
        const QelClassId classId = object->GetRuntimeClassId();
        auto* constraint = QelCast<QelConstraint>(object);
        if (constraint && characters && constraint->GetConstraintType() == kQelConstraintCharacter)
            table.Add("Character", classId, object->IsRuntimePlug());
        else
            table.Add(classId.GetFileTypeName(true), classId, object->IsRuntimePlug());
    }
    for (const TypePlace& place : kTypePlaces) table.MoveTo(place.name, place.index);
}

void QelNativeWriter6::SetObjectTypeFlags(QelObjectTypeTable& table)
{
    const QelClassId cache = QelManager::FindClass("QelCache");
    for (int i = 0; i < table.GetCount(); ++i) {
        QelObjectTypeEntry* entry = table.GetAt(i);
        const QelClassId& id = entry->classId;
        if (id.Is(QelCollectionExclusive::ClassId)) continue;
        for (const QelClassId* own : kOwnWriterClasses6) {
            if (id.Is(own ? *own : cache)) {
                entry->generic = false;
                break;
            }
        }
    }
}

void QelNativeWriter6::WriteDefinitionsSection(QelDocument* document, QelObjectTypeTable& table)
{
    WriteBanner(" Object definitions");
    const int plugins = mManager ? mManager->GetPluginCount() : 0;
    mFile->BeginWriteField("Definitions");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    mFile->WriteIntField("Count", table.GetTotal() + (plugins > 0 ? 1 : 0));
    bool done = false;
    for (int i = 0; i < table.GetCount(); ++i) {
        const QelObjectTypeEntry* entry = table.GetAt(i);
        mFile->BeginWriteField("ObjectType");
        mFile->WriteString(entry->typeName);
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Count", entry->count);
        if (mWriteTemplates) WritePropertyTemplate(entry->classId, document, done);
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
}

void QelNativeWriter6::WritePropertyTemplate(const QelClassId& classId, QelDocument* document, bool& done)
{
    const QelPropertyHandle* handle = classId.GetClassRootProperty();
    const QelProperty root = handle ? QelProperty(*handle) : QelProperty();
    const QelProperty first = root.IsValid() ? root.GetFirstDescendant() : QelProperty();
    if (first.IsValid() && !first.GetFlag(kQelPropertyFlagNotSavable)) {
        const bool attribute = classId.Is(QelNodeAttribute::ClassId);
        mFile->BeginWriteField("PropertyTemplate");
        mFile->WriteString(classId.GetName());
        mFile->BeginWriteBlock();
        mFile->BeginWriteField(mProperties70 ? "Properties70" : "Properties60");
        mFile->BeginWriteBlock();
        for (QelProperty p = first; p.IsValid(); p = root.GetNextDescendant(p)) WriteProperty(p, attribute);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    if (!classId.Is(QelNode::ClassId) || done || !document) return;
    // The attributes written inside their nodes' records take their templates from here too.
    done = true;
    QelArray<QelClassId> written;
    const int count = document->GetSourceObjectCount<QelNodeAttribute>();
    for (int i = 0; i < count; ++i) {
        QelNodeAttribute* attribute = document->GetSourceObject<QelNodeAttribute>(i);
        if (!attribute || IsWrittenAsOwnObject(attribute)) continue;
        const QelClassId id = attribute->GetRuntimeClassId();
        bool seen = false;
        for (int k = 0; k < written.GetCount() && !seen; ++k) seen = written[k] == id;
        if (seen) continue;
        written.Add(id);
        WritePropertyTemplate(id, document, done);
    }
}

void QelNativeWriter6::WritePassword()
{
    namespace O = QelNativeExportOptions;
    if (!GetOption(O::kPasswordEnable, true) || !mIOSettings) return;
    const QelString password = mIOSettings->GetStringProp(O::kPassword, QelString());
    if (!password.IsEmpty()) mFile->WritePassword(password);
}

bool QelNativeWriter6::WriteThumbnailRecord(QelThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == 0) return true;
    mFile->BeginWriteField("Thumbnail");
    mFile->BeginWriteBlock();
    QelWriteNativeThumbnailFields(*mFile, thumbnail, false);
    StepAndWriteObjectProperties(thumbnail);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteThumbnail(QelThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == 0) return false;
    WriteObjectHeader(thumbnail, "Thumbnail");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    const auto* source = QelCast<QelThumbnail>(thumbnail->GetReferenceSource());
    const int bytes = thumbnail->GetSizeInBytes();
    const uint8_t* image = thumbnail->GetThumbnailImage();
    const bool same = source && source->GetDataFormat() == thumbnail->GetDataFormat() &&
                      source->GetSize() == thumbnail->GetSize() && source->GetSizeInBytes() == bytes &&
                      (bytes == 0 || (image && source->GetThumbnailImage() &&
                                      std::memcmp(image, source->GetThumbnailImage(), size_t(bytes)) == 0));
    if (!same) {
        mFile->WriteIntField("Format", int(thumbnail->GetDataFormat()));
        mFile->WriteIntField("Size", thumbnail->GetSize());
        mFile->WriteIntField("ImageEncoding", 0);
        mFile->BeginWriteField("ImageData");
        for (int i = 0; image && i < bytes; ++i) mFile->WriteInt(image[i]);
        mFile->EndWriteField();
    }
    StepAndWriteObjectProperties(thumbnail);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter6::WriteSceneInfo(QelDocumentInfo* info) { QelWriteNativeSceneInfo(*this, info); }

void QelNativeWriter6::WriteGlobalSettings(QelGlobalSettings* settings)
{
    if (!settings) return;
    mFile->BeginWriteField("GlobalSettings");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 1000);
    StepAndWriteObjectProperties(settings);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter6::WriteTimeSettings(QelScene* scene)
{
    QelGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings) return;
    mFile->BeginWriteField("Settings");
    mFile->BeginWriteBlock();
    mFile->WriteStringField("FrameRate", QelGetTimeModeName(settings->GetTimeMode()));
    mFile->WriteIntField("TimeFormat", settings->GetTimeProtocol());
    mFile->WriteIntField("SnapOnFrames", settings->GetSnapOnFrameMode());
    mFile->WriteIntField("ReferenceTimeIndex", settings->GetCurrentTimeMarker());
    for (int i = 0; i < settings->GetTimeMarkerCount(); ++i) {
        const QelTimeMarker marker = settings->GetTimeMarker(i);
        mFile->BeginWriteField("TimeMarker");
        mFile->WriteString(marker.mName);
        mFile->BeginWriteBlock();
        mFile->WriteTimeField("Time", marker.mTime);
        mFile->WriteIntField("Loop", marker.mLoop ? 1 : 0);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    const QelTimeSpan span = settings->GetTimeSpan();
    mFile->WriteLongLongField("TimeLineStartTime", span.GetStart().Get());
    mFile->WriteLongLongField("TimeLineStopTime", span.GetStop().Get());
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

bool QelNativeWriter6::WriteSummary(QelScene* scene, int mediaCount)
{
    if (!mFile->ProjectCreateExtraSection(false)) return false;
    QelWriteNativeSummary(*this, scene, mIOSettings, scene->GetSourceObjectCount<QelConstraint>(), mediaCount,
                          [&](const char* name) { return FindWrittenTake(scene, name); });
    mFile->CloseSection();
    return true;
}

const QelTakeInfo* QelNativeWriter6::FindWrittenTake(QelScene* scene, const char* name) const
{
    for (int i = 0; i < mTakes.GetCount(); ++i)
        if (mTakes[i]->mName == name) return mTakes[i];
    return scene ? scene->GetTakeInfo(name) : nullptr;
}

void QelNativeWriter6::ClearTakes()
{
    for (int i = 0; i < mTakes.GetCount(); ++i) QelDelete(mTakes[i]);
    mTakes.Clear();
}
