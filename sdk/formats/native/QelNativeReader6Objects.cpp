// QelNativeReader6: the objects section: records by the definitions' type words, the dispatch by
// type and sub-type, creation through the class templates or the class resolution, the constraint
// and cache records, and the map of full file names.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelNativeClassResolver.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelReferenceList.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelSubDiv.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelObjectMetaData.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLodGroup.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>

namespace {

bool IsWord6(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

} // namespace

// ---- Section ----------------------------------------------------------------------------------

bool QelNativeReader6::ReadObjects(QelDocument* document, const QelArray<QelString*>& objectTypes,
                                   QelReferenceList& references)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Objects")) return true;
    if (file.BeginReadBlock()) {
        for (int t = 0; t < objectTypes.GetCount(); ++t) {
            const QelString type = *objectTypes[t];
            while (file.BeginReadField(type)) {
                const QelString fullName = file.ReadString();
                const QelString subType = file.ReadString();
                QelObject* referenced = nullptr;
                if (QelString(file.ReadString()) == "ReferenceTo") {
                    const QelString referenceName = file.ReadString();
                    if (const QelReferenceEntry* entry = references.Find(referenceName))
                        referenced = entry->external ? entry->object : FindObject(entry->objectName);
                }
                if (file.BeginReadBlock()) {
                    const QelString shortName = QelObject::StripPrefix(fullName);
                    ReadObject(document, type, subType, shortName, fullName, referenced, references);
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}

// ---- Dispatch ---------------------------------------------------------------------------------


void QelNativeReader6::ReadObject(QelDocument* document, const char* type, const char* subType, const char* shortName,
                                  const char* fullName, QelObject* referenced, QelReferenceList& references)
{
    QelManager* manager = GetManager();
    QelNativeFile& file = *GetFile();
    QelScene* scene = QelCast<QelScene>(document);
    if (!manager) return;
    // A created object takes its record's property block and joins the document.
    auto created = [&](QelObject* object, bool attributeLines) {
        if (!object) return;
        ReadRecordProperties(object, attributeLines);
        RegisterDocumentObject(fullName, object, document);
    };
    // Records whose "Version" precedes their property block.
    auto versioned = [&](QelObject* object) {
        if (!object) return;
        ReadVersionAndProperties(object, 100);
        RegisterDocumentObject(fullName, object, document);
    };

    if (IsWord6(type, "PluginParameters")) {
        ReadExtensionParameters(shortName, subType);
    } else if (IsWord6(type, "SceneInfo")) {
        if (!IsWord6(subType, "UserData")) return;
        if (QelDocumentInfo* info = ReadSceneInfo(file.ReadStringField("Type", "")))
            document->SetDocumentInfo(info);
    } else if (IsWord6(type, "Model")) {
        QelNode* node = CreateObject<QelNode>(shortName, referenced);
        if (!node) return;
        mImpl->models.Add(node);
        const char* word = *subType ? subType : (IsWord6(shortName, "Camera Switcher") ? "CameraSwitcher" : "Mesh");
        ReadModel(node, word, references);
        RegisterDocumentObject(fullName, node, document);
        // The attribute a model record made belongs to the document as a record of its own would.
        QelNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute && document && !document->GetRootProperty().IsConnectedSourceObject(attribute))
            document->GetRootProperty().ConnectSourceObject(attribute);
    } else if (IsWord6(type, "NodeAttribute")) {
        QelNodeAttribute* attribute = CreateNodeAttribute(subType, shortName, "", referenced);
        if (!attribute) return;
        ReadRecordProperties(attribute, true);
        RegisterDocumentObject(fullName, attribute, document);
    } else if (IsWord6(type, "Geometry")) {
        ReadGeometryRecord(document, subType, shortName, fullName, referenced);
    } else if (IsWord6(type, "Material")) {
        if (FindObject(fullName)) return;
        // A record that makes no material names nothing: the name stays free for a later record.
        QelSurfaceMaterial* material = ReadMaterial(shortName, subType, QelCast<QelSurfaceMaterial>(referenced));
        if (material) RegisterDocumentObject(fullName, material, document);
    } else if (IsWord6(type, "Texture")) {
        QelFileTexture* texture = CreateObject<QelFileTexture>(shortName, referenced, "HLVRTextureDefinition");
        if (!texture) return;
        ReadTexture(texture);
        RegisterDocumentObject(fullName, texture, document);
    } else if (IsWord6(type, "Thumbnail")) {
        QelThumbnail* thumbnail = CreateObject<QelThumbnail>(shortName, referenced);
        if (!thumbnail) return;
        ReadThumbnailRecord(thumbnail);
        RegisterDocumentObject(fullName, thumbnail, document);
    } else if (IsWord6(type, "Video")) {
        QelVideo* video = CreateObject<QelVideo>(shortName, referenced);
        if (!video) return;
        ReadVideo(video, QelCast<QelVideo>(referenced) != nullptr);
        RegisterDocumentObject(fullName, video, document);
    } else if (IsWord6(type, "Deformer")) {
        // Deformers and poses belong to scenes: other documents leave them out.
        if (scene) ReadDeformerRecord(document, subType, shortName, fullName, referenced);
    } else if (IsWord6(type, "Pose")) {
        if (!scene) return;
        if (IsWord6(subType, "CharacterPose")) {
            const int index = scene->CreateCharacterPose(shortName);
            QelCharacterPose* pose = index >= 0 ? scene->GetCharacterPose(index) : nullptr;
            if (pose && !ReadCharacterPose(pose)) scene->DestroyCharacterPose(index);
        } else if (IsWord6(subType, "BindPose") || IsWord6(subType, "RestPose")) {
            QelPose* pose = QelPose::Create(manager, shortName);
            if (!pose) return;
            const bool bind = IsWord6(subType, "BindPose");
            pose->SetIsBindPose(bind);
            ReadObjectProperties(pose);
            if (!ReadPoseNodes(scene, pose, bind) || !scene->AddPose(pose)) pose->Destroy();
        }
    } else if (IsWord6(type, "Container") && scene) {
        QelContainer* container = QelContainer::Create(manager, shortName);
        if (!container) return;
        ReadContainer(container);
        RegisterDocumentObject(fullName, container, document);
    } else if (IsWord6(type, "GenericNode") && scene) {
        QelGenericNode* node = QelGenericNode::Create(manager, shortName);
        if (!node) return;
        ReadVersionAndProperties(node, 100);
        RegisterDocumentObject(fullName, node, scene);
    } else if (IsWord6(type, "Constraint") && scene) {
        ReadConstraintRecord(document, subType, shortName, fullName, referenced);
    } else if (IsWord6(type, "ControlSetPlug") && scene) {
        if (!IsWord6(subType, "ControlSetPlug")) return;
        const int index = scene->CreateControlSetPlug(shortName);
        QelControlSetPlug* plug = index >= 0 ? scene->GetControlSetPlug(index) : nullptr;
        if (!plug) return;
        file.ReadIntField("Version", 100);
        ReadObjectProperties(plug);
        RegisterObject(fullName, plug);
    } else if (IsWord6(type, "Cache") && scene && QelManager::FindClass("QelCache").IsValid()) {
        // The cache class comes with the cache subsystem; without it the record is generic.
        const QelClassId classId = QelManager::FindClass("QelCache");
        QelObject* cache =
            CreateObjectOfClass(shortName, referenced && referenced->GetClassId().Is(classId) ? referenced : nullptr,
                                classId);
        if (!cache) return;
        ReadCache(cache);
        RegisterDocumentObject(fullName, cache, document);
    } else if (IsWord6(type, "GlobalSettings") && scene) {
        ReadGlobalSettingsRecord(scene->GetGlobalSettings());
    } else if (IsWord6(type, "Implementation")) {
        versioned(CreateObject<QelImplementation>(shortName, referenced));
    } else if (IsWord6(type, "BindingTable")) {
        QelBindingTable* table = CreateObject<QelBindingTable>(shortName, referenced);
        if (!table) return;
        ReadBindingTable(table);
        RegisterDocumentObject(fullName, table, document);
    } else if (IsWord6(type, "BindingOperator")) {
        QelBindingOperator* bindingOperator = CreateObject<QelBindingOperator>(shortName, referenced);
        if (!bindingOperator) return;
        ReadBindingOperator(bindingOperator);
        RegisterDocumentObject(fullName, bindingOperator, document);
    } else if (IsWord6(type, "SelectionNode")) {
        QelSelectionNode* node = CreateObject<QelSelectionNode>(shortName, referenced);
        if (!node) return;
        ReadSelectionNode(node);
        RegisterDocumentObject(fullName, node, document);
    } else if (IsWord6(type, "Collection")) {
        if (IsWord6(subType, "SelectionSet")) {
            QelSelectionSet* set = CreateObject<QelSelectionSet>(shortName, referenced);
            if (!set) return;
            ReadSelectionSet(set);
            RegisterDocumentObject(fullName, set, document);
        } else {
            versioned(CreateObject<QelCollection>(shortName, referenced));
        }
    } else if (IsWord6(type, "Document")) {
        versioned(CreateObject<QelDocument>(shortName, referenced));
    } else if (IsWord6(type, "LayeredTexture")) {
        QelLayeredTexture* layered = CreateObject<QelLayeredTexture>(shortName, referenced);
        if (!layered) return;
        ReadLayeredTexture(layered);
        RegisterDocumentObject(fullName, layered, document);
    } else if (IsWord6(type, "ObjectMetaData")) {
        created(CreateObject<QelObjectMetaData>(shortName, referenced), true);
    } else if (IsWord6(type, "AnimationStack")) {
        QelAnimStack* stack = QelAnimStack::CreateInContainer(document, shortName);
        if (!stack) return;
        ReadRecordProperties(stack, true);
        RegisterObject(fullName, stack);
    } else if (IsWord6(type, "AnimationLayer")) {
        QelAnimLayer* layer = QelAnimLayer::CreateInContainer(document, shortName);
        if (!layer) return;
        ReadRecordProperties(layer, true);
        RegisterObject(fullName, layer);
    } else {
        ReadGenericRecord(document, type, subType, shortName, fullName, referenced, QelObject::ClassId);
    }
}

void QelNativeReader6::ReadGeometryRecord(QelDocument* document, const char* subType, const char* shortName,
                                          const char* fullName, QelObject* referenced)
{
    if (IsWord6(subType, "Mesh")) {
        QelMesh* mesh = CreateObject<QelMesh>(shortName, referenced);
        if (!mesh) return;
        ReadObjectProperties(mesh);
        ReadMesh(mesh);
        RegisterDocumentObject(fullName, mesh, document);
        return;
    }
    // Each kind: made, its property block, then its own fields.
    auto read = [&](auto* made, auto readFields) {
        if (!made) return;
        ReadObjectProperties(made);
        (this->*readFields)(made);
        RegisterDocumentObject(fullName, made, document);
    };
    if (IsWord6(subType, "Subdiv")) read(CreateObject<QelSubDiv>(shortName, referenced), &QelNativeReader6::ReadSubdiv);
    else if (IsWord6(subType, "Nurb")) read(CreateObject<QelNurbs>(shortName, referenced), &QelNativeReader6::ReadNurbs);
    else if (IsWord6(subType, "NurbsSurface"))
        read(CreateObject<QelNurbsSurface>(shortName, referenced), &QelNativeReader6::ReadNurbsSurface);
    else if (IsWord6(subType, "Patch")) read(CreateObject<QelPatch>(shortName, referenced), &QelNativeReader6::ReadPatch);
    else if (IsWord6(subType, "NurbsCurve"))
        read(CreateObject<QelNurbsCurve>(shortName, referenced), &QelNativeReader6::ReadNurbsCurve);
    else if (IsWord6(subType, "TrimNurbsSurface"))
        read(CreateObject<QelTrimNurbsSurface>(shortName, referenced), &QelNativeReader6::ReadTrimNurbsSurface);
    else if (IsWord6(subType, "Boundary"))
        read(CreateObject<QelBoundary>(shortName, referenced), &QelNativeReader6::ReadBoundary);
    else ReadGenericRecord(document, "Geometry", subType, shortName, fullName, referenced, QelGeometry::ClassId);
}

void QelNativeReader6::ReadDeformerRecord(QelDocument* document, const char* subType, const char* shortName,
                                          const char* fullName, QelObject* referenced)
{
    QelObject* object = nullptr;
    if (IsWord6(subType, "Skin")) {
        QelSkin* skin = CreateObject<QelSkin>(shortName, referenced);
        if (skin) ReadDeformerSkin(skin);
        object = skin;
    } else if (IsWord6(subType, "Cluster")) {
        QelCluster* cluster = CreateObject<QelCluster>(shortName, referenced);
        if (cluster) ReadDeformerCluster(cluster);
        object = cluster;
    } else if (IsWord6(subType, "VertexCacheDeformer")) {
        QelVertexCacheDeformer* deformer = CreateObject<QelVertexCacheDeformer>(shortName, referenced);
        if (deformer) ReadDeformerVertexCache(deformer);
        object = deformer;
    } else {
        return ReadGenericRecord(document, "Deformer", subType, shortName, fullName, referenced, QelDeformer::ClassId);
    }
    RegisterDocumentObject(fullName, object, document);
}

void QelNativeReader6::ReadConstraintRecord(QelDocument* document, const char* subType, const char* shortName,
                                            const char* fullName, QelObject* referenced)
{
    QelManager* manager = GetManager();
    QelScene* scene = QelCast<QelScene>(document);
    if (IsWord6(subType, "Character")) {
        const int index = scene ? scene->CreateCharacter(shortName) : -1;
        QelCharacter* character = index >= 0 ? scene->GetCharacter(index) : nullptr;
        if (!character) return;
        ReadObjectProperties(character);
        ReadCharacter(character);
        // The scene holds its characters already.
        RegisterObject(fullName, character);
        return;
    }
    const QelClassId registered = manager->FindClassByFileType("Constraint", subType);
    QelObject* object = registered.IsValid() ? manager->CreateObject(registered, shortName) : nullptr;
    if (QelConstraint* constraint = QelCast<QelConstraint>(object)) {
        ApplyClassTemplate(constraint);
        if (ReadConstraint(constraint))
            RegisterDocumentObject(fullName, constraint, document);
        else
            constraint->Destroy();
        return;
    }
    if (object) object->Destroy();
    ReadGenericRecord(document, "Constraint", subType, shortName, fullName, referenced, QelConstraint::ClassId);
}

void QelNativeReader6::ReadGenericRecord(QelDocument* document, const char* type, const char* subType,
                                         const char* shortName, const char* fullName, QelObject* referenced,
                                         const QelClassId& base)
{
    const QelClassId classId = QelResolveNativeClass(GetManager(), type, subType, base);
    QelObject* object = CreateObjectOfClass(shortName, referenced, classId);
    if (!object) return;
    ReadRecordProperties(object, true);
    RegisterDocumentObject(fullName, object, document);
}

// ---- Creation ---------------------------------------------------------------------------------

QelObject* QelNativeReader6::CreateObjectOfClass(const char* name, QelObject* referenced, const QelClassId& classId)
{
    QelObject* result = nullptr;
    if (referenced) {
        if (!referenced->IsContentLoaded() && referenced->ContentLoad() == 0) {
            result = referenced;
        } else {
            result = referenced->Clone(1);
            if (result) {
                result->SetInitialName(name);
                result->SetName(name);
            }
        }
    }
    if (!result && classId.IsValid() && GetManager()) result = GetManager()->CreateObject(classId, name);
    ApplyClassTemplate(result);
    return result;
}

// ---- Full names -------------------------------------------------------------------------------

QelObject* QelNativeReader6::FindObject(const char* fullName) const
{
    if (!mImpl || !fullName) return nullptr;
    const auto* node = mImpl->objectsByFileName.Find(QelString(fullName));
    return node ? node->value : nullptr;
}

void QelNativeReader6::RegisterObject(const char* fullName, QelObject* object)
{
    if (!mImpl || !object || !fullName) return;
    mImpl->objectsByFileName.Insert(QelString(fullName), object);
}

void QelNativeReader6::RegisterDocumentObject(const char* fullName, QelObject* object, QelDocument* document)
{
    if (!object) return;
    RegisterObject(fullName, object);
    if (document && object != document) document->GetRootProperty().ConnectSourceObject(object);
}

void QelNativeReader6::UnregisterObject(QelObject* object)
{
    if (!mImpl || !object) return;
    auto& map = mImpl->objectsByFileName;
    for (auto* node = map.First(); node;) {
        if (node->value != object) {
            node = map.Next(node);
            continue;
        }
        const QelString key = node->key;
        map.RemoveKey(key);
        node = map.First();
    }
}

// ---- Constraint, cache and global-settings records ---------------------------------------------

bool QelNativeReader6::ReadConstraint(QelConstraint* constraint)
{
    QelNativeFile& file = *GetFile();
    if (!mImpl->GetBoolOption(QelNativeReader6Options::kConstraint, true)) return false;
    ReadObjectProperties(constraint);
    if (constraint->GetConstraintType() != kQelConstraintParent || !file.BeginReadField("Version")) return true;
    const int version = file.ReadInt();
    file.EndReadField();
    if (version != 101) return true;
    // The first property whose name ends with ".Offset R" takes the rotation, its ".Offset T"
    // companion (when there is one) the translation; a missing "Offset" gives zeros.
    static constexpr char kRotation[] = ".Offset R";
    const size_t suffix = std::strlen(kRotation);
    for (QelProperty p = constraint->GetFirstProperty(); p.IsValid(); p = constraint->GetNextProperty(p)) {
        const QelString name = p.GetName();
        if (name.Length() < suffix || std::strcmp(name.Buffer() + name.Length() - suffix, kRotation) != 0) continue;
        double values[6] = {};
        if (file.BeginReadField("Offset")) {
            for (double& value : values) value = file.ReadDouble();
            file.EndReadField();
        }
        const QelDouble3 rotation(values[0], values[1], values[2]);
        p.Set(&rotation, kQelValueVector, true);
        QelProperty translation = constraint->FindProperty(name.Left(name.Length() - suffix) + ".Offset T");
        const QelDouble4 offset(values[3], values[4], values[5], 0.0);
        if (translation.IsValid()) translation.Set(&offset, kQelValueVector4, true);
        break;
    }
    return true;
}

bool QelNativeReader6::ReadCache(QelObject* cache)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    ReadObjectProperties(cache);
    // A cache file missing at its absolute path is looked for beside the scene file by its
    // relative name; the relative name stays.
    const QelProperty relative = cache->FindProperty("CacheFileName");
    QelProperty absolute = cache->FindProperty("CacheAbsoluteFileName");
    if (!relative.IsValid() || !absolute.IsValid() || QelFileUtils::Exists(absolute.GetString())) return true;
    const QelString name = relative.GetString();
    if (name.IsEmpty()) return true;
    const QelString candidate = QelPathUtils::Normalize(file.GetFullPath(name));
    if (QelNativeReader6Impl::IsRegularFile(candidate))
        absolute.Set(candidate);
    return true;
}

bool QelNativeReader6::ReadGlobalSettingsRecord(QelGlobalSettings* settings)
{
    if (!settings) return false;
    GetFile()->ReadIntField("Version", 1000);
    ReadObjectProperties(settings);
    return true;
}
