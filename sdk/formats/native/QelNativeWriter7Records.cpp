// Object records of the version-7 writer for the classes whose content is a header and a property
// block.
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/scene/QelDocument.h"

bool QelNativeWriter7Impl::WriteModelObject(QelObject* node) { return WriteGenericRecord(node); }
bool QelNativeWriter7Impl::WriteNodeAttributeObject(QelObject* attribute) { return WriteGenericRecord(attribute); }
bool QelNativeWriter7Impl::WriteGenericNodeObject(QelObject* node) { return WriteGenericRecord(node); }
bool QelNativeWriter7Impl::WritePoseObject(QelObject* pose) { return WriteGenericRecord(pose); }
bool QelNativeWriter7Impl::WriteSurfaceMaterialObject(QelObject* material) { return WriteGenericRecord(material); }
bool QelNativeWriter7Impl::WriteSkinObject(QelObject* skin) { return WriteGenericRecord(skin); }
bool QelNativeWriter7Impl::WriteClusterObject(QelObject* cluster) { return WriteGenericRecord(cluster); }
bool QelNativeWriter7Impl::WriteVertexCacheDeformerObject(QelObject* deformer) { return WriteGenericRecord(deformer); }
bool QelNativeWriter7Impl::WriteBlendShapeObject(QelObject* blendShape) { return WriteGenericRecord(blendShape); }
bool QelNativeWriter7Impl::WriteBlendShapeChannelObject(QelObject* channel) { return WriteGenericRecord(channel); }
bool QelNativeWriter7Impl::WriteFileTextureObject(QelObject* texture) { return WriteGenericRecord(texture); }
bool QelNativeWriter7Impl::WriteCacheObject(QelObject* cache) { return WriteGenericRecord(cache); }
bool QelNativeWriter7Impl::WriteImplementationObject(QelObject* implementation)
{
    return WriteGenericRecord(implementation);
}
bool QelNativeWriter7Impl::WriteBindingTableObject(QelObject* table) { return WriteGenericRecord(table); }
bool QelNativeWriter7Impl::WriteBindingOperatorObject(QelObject* op) { return WriteGenericRecord(op); }
bool QelNativeWriter7Impl::WriteLayeredTextureObject(QelObject* texture) { return WriteGenericRecord(texture); }
bool QelNativeWriter7Impl::WriteProceduralTextureObject(QelObject* texture) { return WriteGenericRecord(texture); }
bool QelNativeWriter7Impl::WriteContainerObject(QelObject* container) { return WriteGenericRecord(container); }
bool QelNativeWriter7Impl::WriteSceneReferenceObject(QelObject* reference) { return WriteGenericRecord(reference); }
bool QelNativeWriter7Impl::WriteCollectionObject(QelObject* collection) { return WriteGenericRecord(collection); }
bool QelNativeWriter7Impl::WriteThumbnailObject(QelObject* thumbnail) { return WriteGenericRecord(thumbnail); }

bool QelNativeWriter7Impl::WriteGeometryWeightedMaps(QelDocument* document)
{
    return WriteObjectsOfClass(document, QelGeometryWeightedMap::ClassId, &QelNativeWriter7Impl::WriteGenericRecord);
}

bool QelNativeWriter7Impl::WriteVideos(QelDocument* document)
{
    return WriteObjectsOfClass(document, QelVideo::ClassId, &QelNativeWriter7Impl::WriteGenericRecord);
}

bool QelNativeWriter7Impl::WriteCharacterPoses(QelDocument* document)
{
    return WriteObjectsOfClass(document, QelCharacterPose::ClassId, &QelNativeWriter7Impl::WriteGenericRecord);
}

bool QelNativeWriter7Impl::WriteControlSetPlugs(QelDocument* document)
{
    return WriteObjectsOfClass(document, QelControlSetPlug::ClassId, &QelNativeWriter7Impl::WriteGenericRecord);
}

bool QelNativeWriter7Impl::WriteSelectionNodes(QelDocument* document)
{
    return WriteObjectsOfClass(document, QelSelectionNode::ClassId, &QelNativeWriter7Impl::WriteGenericRecord);
}

bool QelNativeWriter7Impl::WriteSelectionSets(QelDocument* document)
{
    WriteObjectsOfClass(document, QelSelectionSet::ClassId, &QelNativeWriter7Impl::WriteGenericRecord);
    return WriteCollections(document);
}

bool QelNativeWriter7Impl::WriteConstraints(QelDocument* document)
{
    return WriteObjectsOfClass(document, QelConstraint::ClassId, &QelNativeWriter7Impl::WriteGenericRecord);
}
