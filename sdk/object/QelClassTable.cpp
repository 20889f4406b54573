#include "sdk/object/QelClassTable.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelLogMsg.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelSubDiv.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/io/QelIOBase.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/processors/QelProcessor.h"
#include "sdk/io/processors/QelProcessorShaderDependency.h"
#include "sdk/io/processors/QelProcessorXRefCopy.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelEnvironment.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelObjectMetaData.h"
#include "sdk/object/QelSceneReference.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelConstraintAim.h"
#include "sdk/rigging/QelConstraintCustom.h"
#include "sdk/rigging/QelConstraintParent.h"
#include "sdk/rigging/QelConstraintPosition.h"
#include "sdk/rigging/QelConstraintRotation.h"
#include "sdk/rigging/QelConstraintScale.h"
#include "sdk/rigging/QelConstraintSingleChainIK.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelProceduralGeometry.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelCachedEffect.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLibrary.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLodGroup.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelProceduralTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

namespace {

constexpr QelClassTableRow Class(QelClassId* classId, const char* name, const QelClassId* parent,
                                 QelAllocateFunction allocate, const char* fileTypeName,
                                 const char* fileSubTypeName, const char* objectTypePrefix)
{
    return {classId, name, parent, allocate, fileTypeName, fileSubTypeName, objectTypePrefix, nullptr};
}

constexpr QelClassTableRow Step(void (*sideStep)())
{
    return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sideStep};
}

// Registration order is part of the contract: file-type keys go to the first class that claims
// them, and later side steps expect the classes above them.
constexpr QelClassTableRow kClassTable[] = {
    Class(&QelObject::ClassId, "QelObject", nullptr, &QelObject::Allocate, "Object", nullptr, nullptr),
    Class(&QelThumbnail::ClassId, "QelThumbnail", &QelObject::ClassId, &QelThumbnail::Allocate, "Thumbnail", nullptr,
          "Thumbnail::"),
    Class(&QelDocumentInfo::ClassId, "QelDocumentInfo", &QelObject::ClassId, &QelDocumentInfo::Allocate, "SceneInfo",
          nullptr, nullptr),
    Class(&QelGeometryWeightedMap::ClassId, "QelGeometryWeightedMap", &QelObject::ClassId,
          &QelGeometryWeightedMap::Allocate, "GeometryWeightedMap", nullptr, "GeometryWeightedMap::"),
    Class(&QelPose::ClassId, "QelPose", &QelObject::ClassId, &QelPose::Allocate, "Pose", nullptr, "Pose::"),
    Class(&QelControlSetPlug::ClassId, "QelControlSetPlug", &QelObject::ClassId, &QelControlSetPlug::Allocate,
          "ControlSetPlug", "ControlSetPlug", "ControlSetPlug::"),
    Class(&QelCharacterPose::ClassId, "QelCharacterPose", &QelObject::ClassId, &QelCharacterPose::Allocate, "Pose",
          "CharacterPose", "Pose::"),
    Class(&QelIOSettings::ClassId, "QelIOSettings", &QelObject::ClassId, &QelIOSettings::Allocate, nullptr, nullptr,
          nullptr),
    Class(&QelCache::ClassId, "QelCache", &QelObject::ClassId, &QelCache::Allocate, "Cache", nullptr, "Cache::"),
    Class(&QelGlobalSettings::ClassId, "QelGlobalSettings", &QelObject::ClassId, &QelGlobalSettings::Allocate,
          "GlobalSettings", nullptr, nullptr),
    Class(&QelIOBase::ClassId, "QelIOBase", &QelObject::ClassId, &QelIOBase::Allocate, nullptr, nullptr, nullptr),
    Class(&QelEnvironment::ClassId, "QelEnvironment", &QelObject::ClassId, &QelEnvironment::Allocate,
          "ZQelEnvironment", nullptr, "ZQelEnvironment::"),
    Class(&QelObjectMetaData::ClassId, "QelObjectMetaData", &QelObject::ClassId, &QelObjectMetaData::Allocate,
          "ObjectMetaData", "ObjectMetaData", "ObjectMetaData::"),
    Class(&QelCollection::ClassId, "QelCollection", &QelObject::ClassId, &QelCollection::Allocate, "Collection",
          nullptr, "Collection::"),
    Class(&QelCollectionExclusive::ClassId, "QelCollectionExclusive", &QelCollection::ClassId,
          &QelCollectionExclusive::Allocate, "CollectionExclusive", nullptr, "CollectionExclusive::"),
    Class(&QelDocument::ClassId, "QelDocument", &QelCollection::ClassId, &QelDocument::Allocate, "Document", nullptr,
          "Document::"),
    Class(&QelScene::ClassId, "QelScene", &QelDocument::ClassId, &QelScene::Allocate, "Scene", nullptr, "Scene::"),
    Class(&QelLibrary::ClassId, "QelLibrary", &QelDocument::ClassId, &QelLibrary::Allocate, nullptr, nullptr, nullptr),
    Class(&QelContainer::ClassId, "QelContainer", &QelObject::ClassId, &QelContainer::Allocate, "Container",
          "Container", "Container::"),
    Class(&QelContainerTemplate::ClassId, "QelContainerTemplate", &QelObject::ClassId, &QelContainerTemplate::Allocate,
          "Container", "ContainerTemplate", nullptr),
    Class(&QelSceneReference::ClassId, "QelSceneReference", &QelObject::ClassId, &QelSceneReference::Allocate,
          "SceneReference", "SceneReference", "SceneReference::"),
    Class(&QelSelectionSet::ClassId, "QelSelectionSet", &QelCollection::ClassId, &QelSelectionSet::Allocate,
          "Collection", "SelectionSet", "SelectionSet::"),
    Class(&QelSelectionNode::ClassId, "QelSelectionNode", &QelObject::ClassId, &QelSelectionNode::Allocate,
          "SelectionNode", nullptr, "SelectionNode::"),
    Class(&QelDisplayLayer::ClassId, "QelDisplayLayer", &QelCollectionExclusive::ClassId, &QelDisplayLayer::Allocate,
          "CollectionExclusive", "DisplayLayer", "DisplayLayer::"),
    Class(&QelAnimStack::ClassId, "QelAnimStack", &QelCollection::ClassId, &QelAnimStack::Allocate, "AnimationStack",
          nullptr, "AnimStack::"),
    Class(&QelAnimLayer::ClassId, "QelAnimLayer", &QelCollection::ClassId, &QelAnimLayer::Allocate, "AnimationLayer",
          nullptr, "AnimLayer::"),
    Class(&QelAnimCurveNode::ClassId, "QelAnimCurveNode", &QelObject::ClassId, &QelAnimCurveNode::Allocate,
          "AnimationCurveNode", nullptr, "AnimCurveNode::"),
    Class(&QelAnimCurveBase::ClassId, "QelAnimCurveBase", &QelObject::ClassId, nullptr, nullptr, nullptr, nullptr),
    Class(&QelAnimCurve::ClassId, "QelAnimCurve", &QelAnimCurveBase::ClassId, nullptr, "AnimationCurve", nullptr,
          "AnimCurve::"),
    Class(&QelAnimCurveZFCurve::RegisteredClassId, "QelAnimCurveZFCurve", &QelAnimCurve::ClassId,
          &QelAnimCurveZFCurve::Allocate, "AnimationCurve", nullptr, nullptr),
    // Curves are made for the class QelAnimCurve by the implementation's factory; the key hooks
    // follow.
    Step(&QelAnimCurveZFCurve::CompleteRegistration),
    Class(&QelAnimEvaluator::ClassId, "QelAnimEvaluator", &QelObject::ClassId, nullptr, nullptr, nullptr,
          "AnimEvaluator::"),
    Class(&QelAnimEvalClassic::ClassId, "QelAnimEvalClassic", &QelAnimEvaluator::ClassId,
          &QelAnimEvalClassic::Allocate, "AnimationEvaluator", nullptr, nullptr),
    // The log-message labels follow the animation evaluator classes.
    Step(&QelLogMsg::RegisterStandardLabels),
    Class(&QelImporter::ClassId, "QelImporter", &QelIOBase::ClassId, &QelImporter::Allocate, nullptr, nullptr,
          nullptr),
    Class(&QelExporter::ClassId, "QelExporter", &QelIOBase::ClassId, &QelExporter::Allocate, nullptr, nullptr,
          nullptr),
    Class(&QelNode::ClassId, "QelNode", &QelObject::ClassId, &QelNode::Allocate, "Model", nullptr, "Model::"),
    Class(&QelGenericNode::ClassId, "QelGenericNode", &QelObject::ClassId, &QelGenericNode::Allocate, "GenericNode",
          "GenericNode", nullptr),
    Class(&QelDeformer::ClassId, "QelDeformer", &QelObject::ClassId, &QelDeformer::Allocate, "Deformer", nullptr,
          "Deformer::"),
    Class(&QelSubDeformer::ClassId, "QelSubDeformer", &QelObject::ClassId, &QelSubDeformer::Allocate, "SubDeformer",
          nullptr, "SubDeformer::"),
    Class(&QelConstraint::ClassId, "QelConstraint", &QelObject::ClassId, &QelConstraint::Allocate, "Constraint",
          "Constraint", "Constraint::"),
    Class(&QelVideo::ClassId, "QelVideo", &QelObject::ClassId, &QelVideo::Allocate, "Video", "Clip", "Video::"),
    Class(&QelSurfaceMaterial::ClassId, "QelSurfaceMaterial", &QelObject::ClassId, &QelSurfaceMaterial::Allocate,
          "Material", nullptr, "Material::"),
    Class(&QelNodeAttribute::ClassId, "QelNodeAttribute", &QelObject::ClassId, &QelNodeAttribute::Allocate,
          "NodeAttribute", "NodeAttribute", "NodeAttribute::"),
    Class(&QelSkin::ClassId, "QelSkin", &QelDeformer::ClassId, &QelSkin::Allocate, "Deformer", "Skin", nullptr),
    Class(&QelBlendShape::ClassId, "QelBlendShape", &QelDeformer::ClassId, &QelBlendShape::Allocate, "Deformer",
          "BlendShape", nullptr),
    Class(&QelVertexCacheDeformer::ClassId, "QelVertexCacheDeformer", &QelDeformer::ClassId,
          &QelVertexCacheDeformer::Allocate, "Deformer", "VertexCacheDeformer", nullptr),
    Class(&QelCluster::ClassId, "QelCluster", &QelSubDeformer::ClassId, &QelCluster::Allocate, "Deformer", "Cluster",
          nullptr),
    Class(&QelBlendShapeChannel::ClassId, "QelBlendShapeChannel", &QelSubDeformer::ClassId,
          &QelBlendShapeChannel::Allocate, "Deformer", "BlendShapeChannel", nullptr),
    Class(&QelConstraintAim::ClassId, "QelConstraintAim", &QelConstraint::ClassId, &QelConstraintAim::Allocate,
          "Constraint", "Aim", nullptr),
    Class(&QelConstraintParent::ClassId, "QelConstraintParent", &QelConstraint::ClassId,
          &QelConstraintParent::Allocate, "Constraint", "Parent-Child", nullptr),
    Class(&QelConstraintPosition::ClassId, "QelConstraintPosition", &QelConstraint::ClassId,
          &QelConstraintPosition::Allocate, "Constraint", "Position From Positions", nullptr),
    Class(&QelConstraintRotation::ClassId, "QelConstraintRotation", &QelConstraint::ClassId,
          &QelConstraintRotation::Allocate, "Constraint", "Rotation From Rotations", nullptr),
    Class(&QelConstraintScale::ClassId, "QelConstraintScale", &QelConstraint::ClassId, &QelConstraintScale::Allocate,
          "Constraint", "Scale From Scales", nullptr),
    Class(&QelCharacter::ClassId, "QelCharacter", &QelConstraint::ClassId, &QelCharacter::Allocate, "Constraint",
          "Character", nullptr),
    Class(&QelConstraintSingleChainIK::ClassId, "QelConstraintSingleChainIK", &QelConstraint::ClassId,
          &QelConstraintSingleChainIK::Allocate, "Constraint", "Single Chain IK", nullptr),
    Class(&QelConstraintCustom::ClassId, "QelConstraintCustom", &QelConstraint::ClassId,
          &QelConstraintCustom::Allocate, "Constraint", "Custom", nullptr),
    Class(&QelCachedEffect::ClassId, "QelCachedEffect", &QelNodeAttribute::ClassId, &QelCachedEffect::Allocate,
          nullptr, nullptr, nullptr),
    Class(&QelLODGroup::ClassId, "QelLODGroup", &QelNodeAttribute::ClassId, &QelLODGroup::Allocate, "NodeAttribute",
          "LodGroup", nullptr),
    Class(&QelNull::ClassId, "QelNull", &QelNodeAttribute::ClassId, &QelNull::Allocate, "NodeAttribute", "Null",
          nullptr),
    Class(&QelMarker::ClassId, "QelMarker", &QelNodeAttribute::ClassId, &QelMarker::Allocate, nullptr, nullptr, nullptr),
    Class(&QelCamera::ClassId, "QelCamera", &QelNodeAttribute::ClassId, &QelCamera::Allocate, "NodeAttribute",
          "Camera", nullptr),
    Class(&QelCameraStereo::ClassId, "QelCameraStereo", &QelCamera::ClassId, &QelCameraStereo::Allocate,
          "NodeAttribute", "CameraStereo", nullptr),
    Class(&QelCameraSwitcher::ClassId, "QelCameraSwitcher", &QelNodeAttribute::ClassId, &QelCameraSwitcher::Allocate,
          "NodeAttribute", "CameraSwitcher", nullptr),
    Class(&QelLight::ClassId, "QelLight", &QelNodeAttribute::ClassId, &QelLight::Allocate, "NodeAttribute", "Light",
          nullptr),
    Class(&QelSkeleton::ClassId, "QelSkeleton", &QelNodeAttribute::ClassId, &QelSkeleton::Allocate, nullptr, nullptr,
          nullptr),
    Class(&QelOpticalReference::ClassId, "QelOpticalReference", &QelNodeAttribute::ClassId,
          &QelOpticalReference::Allocate, "NodeAttribute", "Optical", nullptr),
    Class(&QelLayerContainer::ClassId, "QelLayerContainer", &QelNodeAttribute::ClassId, &QelLayerContainer::Allocate,
          nullptr, nullptr, nullptr),
    Class(&QelGeometryBase::ClassId, "QelGeometryBase", &QelLayerContainer::ClassId, &QelGeometryBase::Allocate,
          "Geometry", nullptr, "Geometry::"),
    Class(&QelShape::ClassId, "QelShape", &QelGeometryBase::ClassId, &QelShape::Allocate, "Geometry", "Shape",
          nullptr),
    Class(&QelGeometry::ClassId, "QelGeometry", &QelGeometryBase::ClassId, &QelGeometry::Allocate, nullptr, nullptr,
          nullptr),
    Class(&QelMesh::ClassId, "QelMesh", &QelGeometry::ClassId, &QelMesh::Allocate, "Geometry", "Mesh", nullptr),
    Class(&QelPatch::ClassId, "QelPatch", &QelGeometry::ClassId, &QelPatch::Allocate, "Geometry", "Patch", nullptr),
    Class(&QelNurbs::ClassId, "QelNurbs", &QelGeometry::ClassId, &QelNurbs::Allocate, "Geometry", "Nurb", nullptr),
    Class(&QelNurbsSurface::ClassId, "QelNurbsSurface", &QelGeometry::ClassId, &QelNurbsSurface::Allocate, "Geometry",
          "NurbsSurface", nullptr),
    Class(&QelNurbsCurve::ClassId, "QelNurbsCurve", &QelGeometry::ClassId, &QelNurbsCurve::Allocate, "Geometry",
          "NurbsCurve", nullptr),
    Class(&QelLine::ClassId, "QelLine", &QelGeometry::ClassId, &QelLine::Allocate, "Geometry", "Line", nullptr),
    Class(&QelTrimNurbsSurface::ClassId, "QelTrimNurbsSurface", &QelGeometry::ClassId, &QelTrimNurbsSurface::Allocate,
          "Geometry", "TrimNurbsSurface", nullptr),
    Class(&QelBoundary::ClassId, "QelBoundary", &QelGeometry::ClassId, &QelBoundary::Allocate, "Geometry", "Boundary",
          nullptr),
    // Its file-type key is taken by QelGeometryBase: readers create it by class.
    Class(&QelProceduralGeometry::ClassId, "QelProceduralGeometry", &QelGeometry::ClassId,
          &QelProceduralGeometry::Allocate, "Geometry", nullptr, nullptr),
    Class(&QelSubDiv::ClassId, "QelSubDiv", &QelGeometry::ClassId, &QelSubDiv::Allocate, "Geometry", "Subdiv",
          nullptr),
    Class(&QelImplementation::ClassId, "QelImplementation", &QelObject::ClassId, &QelImplementation::Allocate,
          "Implementation", nullptr, "Implementation::"),
    Class(&QelBindingTableBase::ClassId, "QelBindingTableBase", &QelObject::ClassId, nullptr, nullptr, nullptr,
          nullptr),
    Class(&QelBindingTable::ClassId, "QelBindingTable", &QelBindingTableBase::ClassId, &QelBindingTable::Allocate,
          "BindingTable", nullptr, "BindingTable::"),
    Class(&QelBindingOperator::ClassId, "QelBindingOperator", &QelBindingTableBase::ClassId,
          &QelBindingOperator::Allocate, "BindingOperator", nullptr, "BindingOperator::"),
    // The binding-operator functions are registered once their class is.
    Step(&QelBindingOperator::RegisterFunctions),
    Class(&QelTexture::ClassId, "QelTexture", &QelObject::ClassId, &QelTexture::Allocate, nullptr, nullptr, nullptr),
    Class(&QelFileTexture::ClassId, "QelFileTexture", &QelTexture::ClassId, &QelFileTexture::Allocate, "Texture",
          nullptr, "Texture::"),
    Class(&QelLayeredTexture::ClassId, "QelLayeredTexture", &QelTexture::ClassId, &QelLayeredTexture::Allocate,
          "LayeredTexture", nullptr, "LayeredTexture::"),
    Class(&QelProceduralTexture::ClassId, "QelProceduralTexture", &QelTexture::ClassId,
          &QelProceduralTexture::Allocate, "ProceduralTexture", nullptr, "ProceduralTexture::"),
    Class(&QelSurfaceLambert::ClassId, "QelSurfaceLambert", &QelSurfaceMaterial::ClassId, &QelSurfaceLambert::Allocate,
          "Material", nullptr, nullptr),
    Class(&QelSurfacePhong::ClassId, "QelSurfacePhong", &QelSurfaceLambert::ClassId, &QelSurfacePhong::Allocate,
          "Material", nullptr, nullptr),
    Class(&QelCameraManipulator::ClassId, "QelCameraManipulator", &QelObject::ClassId, &QelCameraManipulator::Allocate,
          nullptr, nullptr, nullptr),
    Class(&QelProcessor::ClassId, "QelProcessor", &QelObject::ClassId, &QelProcessor::Allocate, nullptr, nullptr,
          nullptr),
    Class(&QelProcessorXRefCopy::ClassId, "QelProcessorXRefCopy", &QelProcessor::ClassId,
          &QelProcessorXRefCopy::Allocate, nullptr, nullptr, nullptr),
    Class(&QelProcessorXRefCopyUserLibrary::ClassId, "QelProcessorXRefCopyUserLibrary",
          &QelProcessorXRefCopy::ClassId, &QelProcessorXRefCopyUserLibrary::Allocate, nullptr, nullptr, nullptr),
    Class(&QelProcessorShaderDependency::ClassId, "QelProcessorShaderDependency", &QelProcessor::ClassId,
          &QelProcessorShaderDependency::Allocate, nullptr, nullptr, nullptr),
};

void RegisterRow(const QelClassTableRow& row, QelClassFileTypeSet& fileTypes)
{
    if (row.sideStep) {
        row.sideStep();
        return;
    }
    QelClassId id(row.name, row.parent ? *row.parent : QelClassId(), row.allocate, row.fileTypeName,
                  row.fileSubTypeName);
    if (id.IsValid() && !QelClassRegistry::Insert(id)) id.Destroy(); // only when out of memory
    if (id.IsValid() && !QelString::IsEmpty(row.fileTypeName)) fileTypes.Insert(id);
    *row.classId = id;
    if (row.objectTypePrefix) id.SetObjectNamePrefix(row.objectTypePrefix);
}

} // namespace

const QelClassTableRow* QelGetClassTable(int& count)
{
    count = int(sizeof kClassTable / sizeof kClassTable[0]);
    return kClassTable;
}

void QelRegisterClassTable(QelClassFileTypeSet& fileTypes)
{
    for (const QelClassTableRow& row : kClassTable) RegisterRow(row, fileTypes);
}

void QelFillFileTypeSet(QelClassFileTypeSet& fileTypes)
{
    for (const QelClassTableRow& row : kClassTable)
        if (row.classId && !QelString::IsEmpty(row.fileTypeName)) fileTypes.Insert(*row.classId);
}

bool QelIsClassTableRegistered() { return QelClassRegistry::Contains(*kClassTable[0].classId); }

void QelUnregisterClassTable()
{
    QelBindingOperator::UnregisterFunctions();
    QelLogMsg::UnregisterStandardLabels();
    // The records are about to go; an id left behind would point at freed memory.
    for (const QelClassTableRow& row : kClassTable)
        if (row.classId) *row.classId = QelClassId();
}
