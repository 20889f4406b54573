// QelNativeReader7: the objects section: record order, the dispatch by type word and sub-type,
// object creation (from references, registered classes or classes made at run time) and ids.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeClassResolver.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/formats/native/QelReferenceList.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/io/QelImportBudget.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelObjectMetaData.h"
#include "sdk/object/QelSceneReference.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelDocument.h"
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

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

bool SameWord(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Moves the word to the front (or the end) of the list when it is there.
void MoveTypeWord(QelArray<QelString*>& list, const char* word, bool toFront)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (*list[i] != word) continue;
        QelString* item = list[i];
        list.RemoveAt(i);
        list.InsertAt(toFront ? 0 : list.GetCount(), item);
        return;
    }
}

} // namespace

// ---- Section ----------------------------------------------------------------------------------

void QelNativeReader7::OrderObjectTypes(QelArray<QelString*>& objectTypes)
{
    static constexpr const char* kFirst[] = {"Video", "Texture", "ProceduralTexture", "Material", "Model", "NodeAttribute"};
    static constexpr const char* kLast[] = {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"};
    for (const char* word : kFirst) MoveTypeWord(objectTypes, word, true);
    for (const char* word : kLast) MoveTypeWord(objectTypes, word, false);
}

bool QelNativeReader7::ReadObjects(QelDocument* document, QelArray<QelString*>& objectTypes,
                                   QelReferenceList& references)
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Objects")) return !s.cancelled;
    if (file.BeginReadBlock()) {
        if (s.checkTakes) s.takesMissing = file.GetFieldInstanceCount("AnimationStack") > 0;
        OrderObjectTypes(objectTypes);
        for (int t = 0; t < objectTypes.GetCount() && !s.cancelled; ++t) {
            const QelString type = *objectTypes[t];
            while (!s.cancelled && file.BeginReadField(type)) {
                ReadObjectRecord(document, type, references);
                file.EndReadField();
                if (s.progress) s.cancelled = s.progress->IsStopped();
                // A file past the memory budget fails: the objects after it are not read.
                if (file.GetImportBudget().IsExceeded()) s.cancelled = true;
            }
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return !s.cancelled;
}

void QelNativeReader7::ReadObjectRecord(QelDocument* document, const char* type, QelReferenceList& references)
{
    QelNativeFile& file = *GetFile();
    const int64_t id = file.ReadLongLong();
    const QelString name = QelObject::StripPrefix(file.ReadString());
    const QelString subType = file.ReadString();
    QelObject* referenced = nullptr;
    QelString value = file.ReadString();
    if (value == "ReferenceTo") {
        value = file.ReadString();
        if (const QelReferenceEntry* entry = references.Find(value))
            referenced = entry->external ? entry->object : GetObjectFromId(entry->id);
    }
    if (!value.IsEmpty() && value != "Doc") value = file.ReadString();
    if (value == "Doc") {
        if (QelDocument* owner = QelCast<QelDocument>(GetObjectFromId(file.ReadLongLong()))) document = owner;
    }
    if (!file.BeginReadBlock()) return;
    ReadObject(document, type, subType, name, id, referenced, references);
    file.EndReadBlock();
}

// ---- Dispatch ---------------------------------------------------------------------------------

bool QelNativeReader7::ReadObject(QelDocument* document, const char* type, const char* subType, const char* name,
                                  int64_t id, QelObject* referenced, QelReferenceList&)
{
    QelManager* manager = GetManager();
    QelNativeFile& file = *GetFile();
    QelScene* scene = QelCast<QelScene>(document);
    if (!manager) return true;
    // A created object, read by its reader (a member of this reader or a callable) and made a
    // member of the document.
    auto created = [&](auto* object, auto read) {
        if (!object) return;
        if constexpr (std::is_member_function_pointer_v<decltype(read)>)
            (this->*read)(object);
        else
            read(object);
        RegisterDocumentObject(id, object, document);
    };
    auto properties = [this](QelObject* object) { ReadObjectProperties(object); };
    auto generic = [&](const QelClassId& classId) { created(CreateClassObject(name, referenced, classId), properties); };

    if (SameWord(type, "PluginParameters")) {
        ReadExtensionParameters(name, subType);
        // The parameters took the record's property block; the generic object reads it again.
        file.RewindBlock();
        generic(ResolveObjectClass(type, subType));
    } else if (SameWord(type, "SceneInfo")) {
        // Read with the documents.
    } else if (SameWord(type, "Model")) {
        QelNode* node = CreateRecordObject<QelNode>(name, referenced);
        if (!node) return true;
        mImpl->nodes.Add(node);
        ReadModel(node, subType);
        RegisterDocumentObject(id, node, document);
    } else if (SameWord(type, "NodeAttribute")) {
        if (QelNodeAttribute* attribute = ReadNodeAttribute(subType, name, id, referenced))
            RegisterDocumentObject(id, attribute, document);
    } else if (SameWord(type, "Geometry")) {
        ReadGeometryRecord(document, subType, name, id, referenced);
    } else if (SameWord(type, "Material")) {
        if (GetObjectFromId(id)) return true;
        QelSurfaceMaterial* material = ReadMaterial(name, subType, QelCast<QelSurfaceMaterial>(referenced));
        if (material) RegisterDocumentObject(id, material, document);
    } else if (SameWord(type, "Texture")) {
        created(CreateRecordObject<QelFileTexture>(name, referenced, "HLVRTextureDefinition"),
                &QelNativeReader7::ReadTexture);
    } else if (SameWord(type, "Thumbnail")) {
        created(CreateRecordObject<QelThumbnail>(name, referenced), &QelNativeReader7::ReadThumbnail);
    } else if (SameWord(type, "Video")) {
        created(CreateRecordObject<QelVideo>(name, referenced), &QelNativeReader7::ReadVideo);
    } else if (SameWord(type, "Container") && scene) {
        created(CreateRecordObject<QelContainer>(name, referenced), &QelNativeReader7::ReadContainer);
    } else if (SameWord(type, "Deformer")) {
        if (scene) ReadDeformerRecord(document, subType, name, id, referenced);
    } else if (SameWord(type, "Pose")) {
        if (scene) ReadPoseRecord(scene, subType, name, id);
    } else if (SameWord(type, "GenericNode")) {
        created(QelGenericNode::Create(manager, name), &QelNativeReader7::ReadGenericNode);
    } else if (SameWord(type, "Constraint")) {
        ReadConstraintRecord(document, subType, name, id, referenced);
    } else if (SameWord(type, "ControlSetPlug") && scene) {
        if (!SameWord(subType, "ControlSetPlug")) return true;
        QelControlSetPlug* plug = scene->GetControlSetPlug(scene->CreateControlSetPlug(name));
        if (!plug) return true;
        file.ReadIntField("Version", 100);
        ReadObjectProperties(plug);
        RegisterObject(id, plug);
    } else if (SameWord(type, "Cache") && scene && QelManager::FindClass("QelCache").IsValid()) {
        // The cache class comes with the cache subsystem; without it the record is generic.
        created(CreateFromClassName("QelCache", name, referenced), &QelNativeReader7::ReadCache);
    } else if (SameWord(type, "GlobalSettings") && scene) {
        ReadGlobalSettings(scene->GetGlobalSettings());
    } else if (SameWord(type, "Implementation")) {
        created(CreateRecordObject<QelImplementation>(name, referenced), &QelNativeReader7::ReadImplementation);
    } else if (SameWord(type, "BindingTable")) {
        created(CreateRecordObject<QelBindingTable>(name, referenced), &QelNativeReader7::ReadBindingTable);
    } else if (SameWord(type, "BindingOperator")) {
        created(CreateRecordObject<QelBindingOperator>(name, referenced), &QelNativeReader7::ReadBindingOperator);
    } else if (SameWord(type, "GeometryWeightedMap")) {
        created(CreateRecordObject<QelGeometryWeightedMap>(name, referenced),
                &QelNativeReader7::ReadGeometryWeightedMap);
    } else if (SameWord(type, "SelectionNode")) {
        created(CreateRecordObject<QelSelectionNode>(name, referenced), &QelNativeReader7::ReadSelectionNode);
    } else if (SameWord(type, "Collection")) {
        if (SameWord(subType, "SelectionSet"))
            created(CreateRecordObject<QelSelectionSet>(name, referenced), &QelNativeReader7::ReadSelectionSet);
        else
            created(CreateRecordObject<QelCollection>(name, referenced), &QelNativeReader7::ReadCollection);
    } else if (SameWord(type, "Document")) {
        created(CreateRecordObject<QelDocument>(name, referenced), &QelNativeReader7::ReadDocument);
    } else if (SameWord(type, "LayeredTexture")) {
        created(CreateRecordObject<QelLayeredTexture>(name, referenced), &QelNativeReader7::ReadLayeredTexture);
    } else if (SameWord(type, "ProceduralTexture")) {
        created(CreateRecordObject<QelProceduralTexture>(name, referenced), &QelNativeReader7::ReadProceduralTexture);
    } else if (SameWord(type, "ObjectMetaData")) {
        created(CreateRecordObject<QelObjectMetaData>(name, referenced), properties);
    } else if (SameWord(type, "AnimationStack")) {
        created(CreateRecordObject<QelAnimStack>(name, referenced), &QelNativeReader7::ReadAnimationStack);
    } else if (SameWord(type, "AnimationLayer")) {
        created(CreateRecordObject<QelAnimLayer>(name, referenced), &QelNativeReader7::ReadAnimationLayer);
    } else if (SameWord(type, "AnimationCurveNode")) {
        created(CreateRecordObject<QelAnimCurveNode>(name, referenced), &QelNativeReader7::ReadAnimationCurveNode);
    } else if (SameWord(type, "AnimationCurve")) {
        created(CreateRecordObject<QelAnimCurve>(name, referenced), &QelNativeReader7::ReadAnimationCurve);
    } else if (SameWord(type, "SceneReference")) {
        QelSceneReference* reference = CreateRecordObject<QelSceneReference>(name, referenced);
        if (!reference) return true;
        ReadSceneReference(reference);
        manager->AddReference(reference);
    } else {
        generic(ResolveObjectClass(type, subType));
    }
    return true;
}

bool QelNativeReader7::ReadGeometryContent(const char* subType, const char* name, QelObject* referenced,
                                           QelObject*& object)
{
    // The sub-types with a reader of their own; each creates its class's object and reads it.
    auto read = [&](auto* made, auto reader) {
        if (made) (this->*reader)(made);
        object = made;
        return true;
    };
    if (SameWord(subType, "Mesh")) return read(CreateRecordObject<QelMesh>(name, referenced), &QelNativeReader7::ReadMesh);
    if (SameWord(subType, "Nurb")) return read(CreateRecordObject<QelNurbs>(name, referenced), &QelNativeReader7::ReadNurbs);
    if (SameWord(subType, "NurbsSurface"))
        return read(CreateRecordObject<QelNurbsSurface>(name, referenced), &QelNativeReader7::ReadNurbsSurface);
    if (SameWord(subType, "Patch")) return read(CreateRecordObject<QelPatch>(name, referenced), &QelNativeReader7::ReadPatch);
    if (SameWord(subType, "NurbsCurve"))
        return read(CreateRecordObject<QelNurbsCurve>(name, referenced), &QelNativeReader7::ReadNurbsCurve);
    if (SameWord(subType, "TrimNurbsSurface"))
        return read(CreateRecordObject<QelTrimNurbsSurface>(name, referenced), &QelNativeReader7::ReadTrimNurbsSurface);
    if (SameWord(subType, "Boundary"))
        return read(CreateRecordObject<QelBoundary>(name, referenced), &QelNativeReader7::ReadBoundary);
    if (SameWord(subType, "Line")) return read(CreateRecordObject<QelLine>(name, referenced), &QelNativeReader7::ReadLine);
    return false;
}

void QelNativeReader7::ReadGeometryRecord(QelDocument* document, const char* subType, const char* name, int64_t id,
                                          QelObject* referenced)
{
    // Sub-types without a reader of their own, and shapes with the shape option off, are generic.
    QelObject* object = nullptr;
    if (SameWord(subType, "Shape") && mImpl->GetBoolOption(QelNativeReader7Options::kShape, true)) {
        QelShape* shape = CreateRecordObject<QelShape>(name, referenced);
        if (shape) ReadShape(shape);
        object = shape;
    } else if (!ReadGeometryContent(subType, name, referenced, object)) {
        object = CreateClassObject(name, referenced, ResolveGeometryClass("Geometry", subType));
        if (object) ReadObjectProperties(object);
    }
    if (object) RegisterDocumentObject(id, object, document);
}

void QelNativeReader7::ReadDeformerRecord(QelDocument* document, const char* subType, const char* name, int64_t id,
                                          QelObject* referenced)
{
    QelObject* object = nullptr;
    const bool shapes = mImpl->GetBoolOption(QelNativeReader7Options::kShape, true);
    // The sub-types with a reader of their own; each creates its class's object and reads it.
    auto read = [&](auto* made, auto reader) {
        if (made) (this->*reader)(made);
        object = made;
    };
    if (SameWord(subType, "Skin")) {
        read(CreateRecordObject<QelSkin>(name, referenced), &QelNativeReader7::ReadDeformerSkin);
    } else if (SameWord(subType, "Cluster")) {
        read(CreateRecordObject<QelCluster>(name, referenced), &QelNativeReader7::ReadCluster);
    } else if (SameWord(subType, "VertexCacheDeformer")) {
        read(CreateRecordObject<QelVertexCacheDeformer>(name, referenced), &QelNativeReader7::ReadVertexCacheDeformer);
    } else if (SameWord(subType, "BlendShape")) {
        if (!shapes) return;
        read(CreateRecordObject<QelBlendShape>(name, referenced), &QelNativeReader7::ReadBlendShape);
    } else if (SameWord(subType, "BlendShapeChannel")) {
        if (!shapes) return;
        read(CreateRecordObject<QelBlendShapeChannel>(name, referenced), &QelNativeReader7::ReadBlendShapeChannel);
    } else {
        object = CreateClassObject(name, referenced, ResolveDeformerClass("Deformer", subType));
        if (object) ReadObjectProperties(object);
    }
    if (object) RegisterDocumentObject(id, object, document);
}

void QelNativeReader7::ReadPoseRecord(QelScene* scene, const char* subType, const char* name, int64_t id)
{
    if (SameWord(subType, "CharacterPose")) {
        const int index = scene->CreateCharacterPose(name);
        QelCharacterPose* pose = index >= 0 ? scene->GetCharacterPose(index) : nullptr;
        if (!pose) return;
        if (ReadCharacterPose(pose))
            RegisterObject(id, pose);
        else
            scene->DestroyCharacterPose(index);
    } else if (SameWord(subType, "BindPose") || SameWord(subType, "RestPose")) {
        const bool bindPose = SameWord(subType, "BindPose");
        QelPose* pose = QelPose::Create(GetManager(), name);
        if (!pose) return;
        pose->SetIsBindPose(bindPose);
        if (ReadPose(scene, pose, bindPose))
            RegisterDocumentObject(id, pose, scene);
        else
            pose->Destroy();
    }
}

void QelNativeReader7::ReadConstraintRecord(QelDocument* document, const char* subType, const char* name, int64_t id,
                                            QelObject* referenced)
{
    QelManager* manager = GetManager();
    if (SameWord(subType, "Character")) {
        QelScene* scene = QelCast<QelScene>(document);
        const int index = scene ? scene->CreateCharacter(name) : -1;
        QelCharacter* character = index >= 0 ? scene->GetCharacter(index) : nullptr;
        if (!character) return;
        ReadCharacter(character);
        RegisterObject(id, character);
        return;
    }
    const QelClassId registered = manager->FindClassByFileType("Constraint", subType);
    QelObject* object = registered.IsValid() ? manager->CreateObject(registered, name) : nullptr;
    if (QelConstraint* constraint = QelCast<QelConstraint>(object)) {
        ApplyTemplates(mImpl->templates, constraint);
        if (ReadConstraint(constraint))
            RegisterDocumentObject(id, constraint, document);
        else
            constraint->Destroy();
        return;
    }
    if (object) object->Destroy();
    QelObject* made = CreateClassObject(name, referenced, ResolveConstraintClass("Constraint", subType));
    if (!made) return;
    ReadObjectProperties(made);
    RegisterDocumentObject(id, made, document);
}

// ---- Creation ---------------------------------------------------------------------------------

QelObject* QelNativeReader7::CreateFromReference(const char* name, QelObject* referenced, const QelClassId& classId)
{
    if (!referenced) return nullptr;
    QelObject* result = nullptr;
    if (!referenced->IsContentLoaded() && referenced->ContentLoad() == 0) {
        result = referenced;
    } else {
        result = referenced->Clone(0);
        if (result) {
            result->SetInitialName(name);
            result->SetName(name);
        } else if (classId.IsValid() && GetManager()) {
            result = GetManager()->CreateObject(classId, name);
        }
    }
    if (result) ApplyTemplates(mImpl->templates, result);
    return result;
}

QelObject* QelNativeReader7::CreateFromClassName(const char* className, const char* name, QelObject* referenced)
{
    const QelClassId classId = QelManager::FindClass(className);
    if (!classId.IsValid() || !GetManager()) return nullptr;
    return CreateClassObject(name, referenced && referenced->GetClassId().Is(classId) ? referenced : nullptr, classId);
}

QelObject* QelNativeReader7::CreateClassObject(const char* name, QelObject* referenced, const QelClassId& classId)
{
    if (referenced) return CreateFromReference(name, referenced, classId);
    if (!classId.IsValid() || !GetManager()) return nullptr;
    QelObject* object = GetManager()->CreateObject(classId, name);
    ApplyTemplates(mImpl->templates, object);
    return object;
}

QelClassId QelNativeReader7::ResolveClass(const char* type, const char* subType, const QelClassId& base)
{
    return QelResolveNativeClass(GetManager(), type, subType, base);
}

QelClassId QelNativeReader7::ResolveNodeAttributeClass(const char* type, const char* subType)
{
    return ResolveClass(type, subType, QelNodeAttribute::ClassId);
}

QelClassId QelNativeReader7::ResolveConstraintClass(const char* type, const char* subType)
{
    return ResolveClass(type, subType, QelConstraint::ClassId);
}

QelClassId QelNativeReader7::ResolveDeformerClass(const char* type, const char* subType)
{
    return ResolveClass(type, subType, QelDeformer::ClassId);
}

QelClassId QelNativeReader7::ResolveGeometryClass(const char* type, const char* subType)
{
    return ResolveClass(type, subType, QelGeometry::ClassId);
}

QelClassId QelNativeReader7::ResolveObjectClass(const char* type, const char* subType)
{
    return ResolveClass(type, subType, QelObject::ClassId);
}

// ---- Ids --------------------------------------------------------------------------------------

void QelNativeReader7::RegisterObject(int64_t id, QelObject* object)
{
    if (!object || !mImpl) return;
    if (mImpl->idMap.Insert(id, object)) mImpl->objectMap.Insert(object, id);
}

void QelNativeReader7::RegisterDocumentObject(int64_t id, QelObject* object, QelDocument* document)
{
    if (!object) return;
    RegisterObject(id, object);
    if (document && object != document) document->GetRootProperty().ConnectSourceObject(object);
}

void QelNativeReader7::UnregisterObject(QelObject* object)
{
    if (!object || !mImpl) return;
    const auto* node = mImpl->objectMap.Find(object);
    if (!node) return;
    const int64_t id = node->value;
    mImpl->objectMap.Remove(object);
    const auto* entry = mImpl->idMap.Find(id);
    if (entry && entry->value == object) mImpl->idMap.Remove(id);
}

QelObject* QelNativeReader7::GetObjectFromId(int64_t id) const
{
    if (!mImpl) return nullptr;
    if (id == 0 && mImpl->targetScene) return mImpl->targetScene->GetRootNode();
    const auto* node = mImpl->idMap.Find(id);
    return node ? node->value : nullptr;
}

int64_t QelNativeReader7::GetIdFromObject(const QelObject* object) const
{
    const auto* node = mImpl ? mImpl->objectMap.Find(object) : nullptr;
    return node ? node->value : -1;
}

// ---- Value copies -----------------------------------------------------------------------------

void QelNativeReader7::ReadByteBuffer(int n, unsigned char* buffer)
{
    if (n <= 0 || !buffer) return;
    int count = 0;
    const unsigned char* values = GetFile()->ReadArrayUChar(count);
    const int taken = std::min(n, count);
    if (taken > 0) std::memcpy(buffer, values, size_t(taken));
    std::memset(buffer + taken, 0, size_t(n - taken));
}

void QelNativeReader7::ReadDoubleBuffer(int n, double* buffer)
{
    if (n <= 0 || !buffer) return;
    int count = 0;
    const double* values = GetFile()->ReadArrayDouble(count);
    const int taken = std::min(n, count);
    for (int i = 0; i < taken; ++i) buffer[i] = values[i];
    for (int i = taken; i < n; ++i) buffer[i] = 0.0;
}
