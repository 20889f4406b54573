// The objects section of version-7 files: every object of the document and of its nested
// documents, one record each, grouped by class in a fixed order, an object always after the
// object it references. Types without a record writer of their own go through the generic loop.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelSceneReference.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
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

bool QelObjectDepthArray::Insert(QelObject* object, int depth)
{
    // From the end: objects of equal depth cost one comparison each.
    int position = mEntries.GetCount();
    while (position > 0 && mEntries[position - 1].depth > depth) --position;
    return mEntries.InsertAt(position, Entry{object, depth}) >= 0;
}

int QelNativeWriter7Impl::GetReferenceDepth(const QelObject* object)
{
    // A reference chain cannot loop (an object inherits from an existing one), the bound only
    // guards against a damaged one.
    int depth = 0;
    for (const QelObject* s = object ? object->GetReferenceSource() : nullptr; s && depth < 1000000;
         s = s->GetReferenceSource())
        ++depth;
    return depth;
}

void QelNativeWriter7Impl::CollectObjectsOfClass(QelDocument* document, const QelClassId& classId,
                                                 QelObjectDepthArray& out, const QelObject* skip)
{
    if (!document || !classId.IsValid()) return;
    // The document, then its nested documents depth first, each once.
    QelArray<QelDocument*> documents;
    CollectDocuments(documents, document);
    for (int d = 0; d < documents.GetCount(); ++d) {
        const QelProperty& members = documents[d]->GetRootProperty();
        const int count = members.GetSourceObjectCount(classId);
        for (int i = 0; i < count; ++i) {
            QelObject* object = members.GetSourceObject(classId, i);
            if (object && object != skip) out.Insert(object, GetReferenceDepth(object));
        }
    }
}

bool QelNativeWriter7Impl::WriteObjectsOfClass(QelDocument* document, const QelClassId& classId, ObjectWriter writer)
{
    if (mAborted || !document) return false;
    QelObjectDepthArray objects;
    CollectObjectsOfClass(document, classId, objects);
    for (int i = 0; i < objects.GetCount() && !mAborted; ++i) {
        QelObject* object = objects[i].object;
        if (object && object->GetRuntimeClassId().Is(classId) && object->GetObjectFlags(kQelObjectFlagSavable))
            (this->*writer)(object);
    }
    return true;
}

bool QelNativeWriter7Impl::WriteObjectHeader(QelObject* object, const char* typeName, const char* subType)
{
    if (!object || !typeName || !subType) return false;
    mFile->BeginWriteField(typeName);
    mFile->WriteLongLong(IdOf(object));
    mFile->WriteString(object->GetNameWithTypePrefix());
    mFile->WriteString(subType);
    if (const QelObject* source = object->GetReferenceSource()) {
        QelString name;
        if (!mReferences || !mReferences->Find(source, name)) return false;
        mFile->WriteString("ReferenceTo");
        mFile->WriteString(name);
    }
    QelDocument* home = object->GetDocument();
    if (home != mDocument) {
        mFile->WriteString("Doc");
        mFile->WriteLongLong(home ? IdOf(home) : 0);
    }
    return true;
}

bool QelNativeWriter7Impl::WriteObjectHeader(QelObject* object, const char* typeName)
{
    if (!object || !typeName) return false;
    const QelString subType = object->GetTypeName();
    return WriteObjectHeader(object, typeName, subType);
}

bool QelNativeWriter7Impl::WriteGenericRecord(QelObject* object)
{
    const QelString subType = object->GetTypeName();
    WriteObjectHeader(object, object->GetRuntimeClassId().GetFileTypeName(true), subType);
    mFile->BeginWriteBlock();
    StepAndWriteObjectProperties(object);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteModels(QelScene* scene, bool plainLoop)
{
    if (!scene) return false;
    if (plainLoop) return WriteObjectsOfClass(scene, QelNode::ClassId, &QelNativeWriter7Impl::WriteModelObject);
    if (mAborted) return false;
    QelObjectDepthArray nodes;
    CollectObjectsOfClass(scene, QelNode::ClassId, nodes, scene->GetRootNode());
    for (int i = 0; i < nodes.GetCount() && !mAborted; ++i) {
        QelObject* node = nodes[i].object;
        if (QelCast<QelNode>(node) && !WriteModelObject(node)) break;
    }
    return true;
}

bool QelNativeWriter7Impl::WriteDeformers(QelDocument* document)
{
    if (!document) return false;
    WriteObjectsOfClass(document, QelSkin::ClassId, &QelNativeWriter7Impl::Adapt<QelSkin, &QelNativeWriter7Impl::WriteSkin>);
    WriteObjectsOfClass(document, QelCluster::ClassId, &QelNativeWriter7Impl::Adapt<QelCluster, &QelNativeWriter7Impl::WriteCluster>);
    WriteObjectsOfClass(document, QelVertexCacheDeformer::ClassId, &QelNativeWriter7Impl::WriteVertexCacheDeformer);
    WriteObjectsOfClass(document, QelBlendShape::ClassId, &QelNativeWriter7Impl::Adapt<QelBlendShape, &QelNativeWriter7Impl::WriteBlendShape>);
    WriteObjectsOfClass(document, QelBlendShapeChannel::ClassId, &QelNativeWriter7Impl::Adapt<QelBlendShapeChannel, &QelNativeWriter7Impl::WriteBlendShapeChannel>);
    return true;
}

bool QelNativeWriter7Impl::WriteAnimationObjects(QelDocument* document)
{
    if (!GetOption(QelNativeExportOptions::kAnimation, true)) return true;
    bool ok = WriteObjectsOfClass(document, QelAnimStack::ClassId, &QelNativeWriter7Impl::WriteAnimationStackObject);
    if (ok) ok = WriteObjectsOfClass(document, QelAnimLayer::ClassId, &QelNativeWriter7Impl::WriteAnimationLayerObject);
    if (ok)
        ok = WriteObjectsOfClass(document, QelAnimCurveNode::ClassId,
                                 &QelNativeWriter7Impl::WriteAnimationCurveNodeObject);
    if (ok) ok = WriteObjectsOfClass(document, QelAnimCurve::ClassId, &QelNativeWriter7Impl::WriteAnimationCurveObject);
    return ok;
}

bool QelNativeWriter7Impl::WriteCollections(QelDocument* document)
{
    if (!document) return true;
    const QelProperty& members = document->GetRootProperty();
    const int count = members.GetSourceObjectCount(QelCollection::ClassId);
    for (int i = 0; i < count && !mAborted; ++i) {
        QelObject* collection = members.GetSourceObject(QelCollection::ClassId, i);
        if (collection && collection->GetRuntimeClassId() == QelCollection::ClassId)
            WriteCollection(static_cast<QelCollection*>(collection));
    }
    return true;
}

bool QelNativeWriter7Impl::WriteGlobalSettingsObject(QelDocument* document)
{
    if (QelScene* scene = QelCast<QelScene>(document)) WriteGlobalSettings(scene->GetGlobalSettings());
    return true;
}

bool QelNativeWriter7Impl::WriteGenericObjects(QelDocument* document)
{
    if (!document) return false;
    QelObjectDepthArray objects;
    CollectObjectsOfClass(document, QelObject::ClassId, objects);
    for (int i = 0; i < objects.GetCount() && !mAborted; ++i) {
        QelObject* object = objects[i].object;
        if (!object->GetObjectFlags(kQelObjectFlagSavable)) continue;
        const QelObjectTypeEntry* type = mObjectTypes.Find(object->GetRuntimeClassId().GetFileTypeName(true));
        if (type && type->generic) WriteGenericRecord(object);
    }
    return true;
}

void QelNativeWriter7Impl::WriteObjectsSection(QelDocument* document)
{
    if (!document) return;
    namespace O = QelNativeExportOptions;
    using W = QelNativeWriter7Impl;
    WriteSectionBanner(" Object properties");
    mFile->BeginWriteField("Objects");
    mFile->BeginWriteBlock();
    // Each step runs only while no progress callback has cancelled.
    auto loop = [&](const QelClassId& classId, ObjectWriter writer) {
        if (!mAborted) WriteObjectsOfClass(document, classId, writer);
    };
    if (QelScene* scene = QelCast<QelScene>(document)) {
        mWriter->WritePluginParameters(*mFile, true);
        if (GetOption(O::kModel, true)) {
            loop(QelNodeAttribute::ClassId, &W::WriteNodeAttributeObject);
            if (!mAborted) WriteGeometryWeightedMaps(document);
        }
        if (!mAborted && scene->GetRootNode()) WriteModels(scene, false);
        loop(QelGenericNode::ClassId, &W::WriteGenericNode);
        loop(QelPose::ClassId, &W::Adapt<QelPose, &W::WritePose>);
        loop(QelSurfaceMaterial::ClassId, &W::Adapt<QelSurfaceMaterial, &W::WriteMaterial>);
        if (!mAborted) WriteDeformers(document);
        if (!mAborted) WriteVideos(document);
        loop(QelFileTexture::ClassId, &W::Adapt<QelFileTexture, &W::WriteFileTexture>);
        loop(QelManager::FindClass("QelCache"), &W::WriteCache);
        loop(QelImplementation::ClassId, &W::WriteImplementation);
        loop(QelBindingTable::ClassId, &W::WriteBindingTable);
        loop(QelBindingOperator::ClassId, &W::WriteBindingOperator);
        loop(QelLayeredTexture::ClassId, &W::Adapt<QelLayeredTexture, &W::WriteLayeredTexture>);
        loop(QelProceduralTexture::ClassId, &W::Adapt<QelProceduralTexture, &W::WriteProceduralTexture>);
        // A scene's own thumbnails too: no other record carries them, so they would be lost.
        loop(QelThumbnail::ClassId, &W::Adapt<QelThumbnail, &W::WriteThumbnail>);
        if (GetOption(O::kCharacter, true)) {
            if (!mAborted) WriteCharacterPoses(document);
            if (!mAborted) WriteControlSetPlugs(document);
        }
        loop(QelContainer::ClassId, &W::Adapt<QelContainer, &W::WriteContainer>);
        if (!mAborted) WriteSelectionNodes(document);
        if (!mAborted) WriteSelectionSets(document);
        loop(QelSceneReference::ClassId, &W::WriteSceneReference);
        if (GetOption(O::kConstraint, true) || GetOption(O::kCharacter, true))
            if (!mAborted) WriteConstraints(document);
        if (!mAborted) WriteAnimationObjects(document);
    } else {
        loop(QelSurfaceMaterial::ClassId, &W::Adapt<QelSurfaceMaterial, &W::WriteMaterial>);
        if (!mAborted) WriteVideos(document);
        loop(QelFileTexture::ClassId, &W::Adapt<QelFileTexture, &W::WriteFileTexture>);
        loop(QelImplementation::ClassId, &W::WriteImplementation);
        loop(QelBindingTable::ClassId, &W::WriteBindingTable);
        loop(QelBindingOperator::ClassId, &W::WriteBindingOperator);
        loop(QelLayeredTexture::ClassId, &W::Adapt<QelLayeredTexture, &W::WriteLayeredTexture>);
        loop(QelProceduralTexture::ClassId, &W::Adapt<QelProceduralTexture, &W::WriteProceduralTexture>);
        if (!mAborted) WriteCollections(document);
        loop(QelThumbnail::ClassId, &W::Adapt<QelThumbnail, &W::WriteThumbnail>);
        loop(QelNodeAttribute::ClassId, &W::WriteNodeAttributeObject);
        loop(QelNode::ClassId, &W::WriteModelObject);
        if (!mAborted) WriteAnimationObjects(document);
    }
    int major = 0, minor = 0, revision = 0;
    QelNativeFile::SplitVersion(mFile->GetSectionVersion(0), major, minor, revision);
    if (minor == 0 && !mAborted) WriteGlobalSettingsObject(document);
    if (!mAborted) WriteGenericObjects(document);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}
