// QelNativeReader7: the content readers of the object records. Until each record kind has its
// own reader, a record gives its object the record's property block.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelPose.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

bool QelNativeReader7::ReadModel(QelNode* node, const char*) { return ReadObjectProperties(node); }

QelNodeAttribute* QelNativeReader7::ReadNodeAttribute(const char* subType, const char* name, int64_t id,
                                                      QelObject* referenced)
{
    if (id == 0) return nullptr;
    const QelClassId classId = ResolveNodeAttributeClass("NodeAttribute", subType);
    QelObject* object = referenced ? CreateFromReference(name, referenced, classId)
                                   : (classId.IsValid() ? GetManager()->CreateObject(classId, name) : nullptr);
    QelNodeAttribute* attribute = QelCast<QelNodeAttribute>(object);
    if (!attribute) {
        if (object && object != referenced) object->Destroy();
        return nullptr;
    }
    if (!referenced) ApplyTemplates(mImpl->templates, attribute);
    ReadObjectProperties(attribute);
    return attribute;
}

bool QelNativeReader7::ReadGeometryContent(const char*, const char*, QelObject*, QelObject*&) { return false; }

bool QelNativeReader7::ReadShape(QelShape* shape) { return ReadObjectProperties(shape); }

QelSurfaceMaterial* QelNativeReader7::ReadMaterial(const char* name, const char*, QelSurfaceMaterial* referenced)
{
    QelSurfaceMaterial* material = CreateRecordObject<QelSurfaceMaterial>(name, referenced);
    if (material) ReadObjectProperties(material);
    return material;
}

bool QelNativeReader7::ReadTexture(QelFileTexture* texture) { return ReadObjectProperties(texture); }
bool QelNativeReader7::ReadLayeredTexture(QelLayeredTexture* texture) { return ReadObjectProperties(texture); }
bool QelNativeReader7::ReadProceduralTexture(QelObject* texture) { return ReadObjectProperties(texture); }
bool QelNativeReader7::ReadThumbnail(QelThumbnail* thumbnail) { return ReadObjectProperties(thumbnail); }
bool QelNativeReader7::ReadVideo(QelVideo* video) { return ReadObjectProperties(video); }
bool QelNativeReader7::ReadContainer(QelContainer* container) { return ReadObjectProperties(container); }
bool QelNativeReader7::ReadImplementation(QelImplementation* implementation)
{
    return ReadObjectProperties(implementation);
}
bool QelNativeReader7::ReadBindingTable(QelBindingTable* table) { return ReadObjectProperties(table); }
bool QelNativeReader7::ReadBindingOperator(QelBindingOperator* bindingOperator)
{
    return ReadObjectProperties(bindingOperator);
}
bool QelNativeReader7::ReadDeformerSkin(QelSkin* skin) { return ReadObjectProperties(skin); }
bool QelNativeReader7::ReadCluster(QelCluster* cluster) { return ReadObjectProperties(cluster); }
bool QelNativeReader7::ReadVertexCacheDeformer(QelVertexCacheDeformer* deformer) { return ReadObjectProperties(deformer); }
bool QelNativeReader7::ReadBlendShape(QelBlendShape* blendShape) { return ReadObjectProperties(blendShape); }
bool QelNativeReader7::ReadBlendShapeChannel(QelBlendShapeChannel* channel) { return ReadObjectProperties(channel); }
bool QelNativeReader7::ReadConstraint(QelConstraint* constraint) { return ReadObjectProperties(constraint); }
bool QelNativeReader7::ReadCache(QelObject* cache) { return ReadObjectProperties(cache); }
bool QelNativeReader7::ReadCharacter(QelCharacter* character) { return ReadObjectProperties(character); }
bool QelNativeReader7::ReadCharacterPose(QelCharacterPose* pose) { return ReadObjectProperties(pose); }
bool QelNativeReader7::ReadPose(QelScene*, QelPose* pose, bool) { return ReadObjectProperties(pose); }
bool QelNativeReader7::ReadSelectionNode(QelSelectionNode* node) { return ReadObjectProperties(node); }
bool QelNativeReader7::ReadSelectionSet(QelSelectionSet* set) { return ReadObjectProperties(set); }
