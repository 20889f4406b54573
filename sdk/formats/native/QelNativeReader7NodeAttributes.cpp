// QelNativeReader7: node attribute records (created by sub-type, with the legacy fields some kinds
// still carry before their property block), model records, and the camera switcher: its record,
// the top-level "Switcher" field and the remapping of its camera indices once the file is read.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeScenePasses.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"
#include "sdk/scene/QelCachedEffect.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLodGroup.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <algorithm>
#include <cstring>

namespace {

// What a node-attribute sub-type makes, and with which legacy fields.
enum class AttributeKind { Plain, Null, Light, Camera, Stereo, Switcher, Marker, Skeleton };

struct AttributeRow {
    const char* word;
    AttributeKind kind;
    int subType; // marker or skeleton type
};

constexpr AttributeRow kAttributeRows[] = {
    {"CachedEffect", AttributeKind::Plain, 0},  {"LodGroup", AttributeKind::Plain, 0},
    {"Null", AttributeKind::Null, 0},           {"Light", AttributeKind::Light, 0},
    {"Camera", AttributeKind::Camera, 0},       {"CameraStereo", AttributeKind::Stereo, 0},
    {"CameraSwitcher", AttributeKind::Switcher, 0}, {"Optical", AttributeKind::Plain, 0},
    {"Marker", AttributeKind::Marker, 0},       {"OpticalMarker", AttributeKind::Marker, 1},
    {"IKEffector", AttributeKind::Marker, 3},   {"FKEffector", AttributeKind::Marker, 2},
    {"Root", AttributeKind::Skeleton, 0},       {"Effector", AttributeKind::Skeleton, 3},
    {"Limb", AttributeKind::Skeleton, 1},       {"LimbNode", AttributeKind::Skeleton, 2},
};

} // namespace

// ---- Node attributes --------------------------------------------------------------------------

QelNodeAttribute* QelNativeReader7::ReadNodeAttribute(const char* subType, const char* name, int64_t id,
                                                      QelObject* referenced)
{
    if (id == 0) return nullptr;
    const AttributeRow* row = nullptr;
    for (const AttributeRow& candidate : kAttributeRows)
        if (std::strcmp(subType, candidate.word) == 0) row = &candidate;

    QelNodeAttribute* attribute = nullptr;
    if (!row) {
        const QelClassId classId = GetManager() ? GetManager()->FindClassByFileType("NodeAttribute", subType)
                                                : QelClassId();
        QelObject* object = nullptr;
        if (classId.IsValid())
            object = CreateClassObject(name, referenced && referenced->GetClassId().Is(classId) ? referenced : nullptr,
                                       classId);
        attribute = QelCast<QelNodeAttribute>(object);
        if (!attribute && object && object != referenced) object->Destroy();
        if (attribute) ReadObjectProperties(attribute);
        return attribute;
    }

    switch (row->kind) {
    case AttributeKind::Null: {
        QelNull* null = CreateRecordObject<QelNull>(name, referenced);
        if (null) ReadNull(null);
        attribute = null;
        break;
    }
    case AttributeKind::Light: attribute = CreateRecordObject<QelLight>(name, referenced, "HLVRLightDefinition"); break;
    case AttributeKind::Camera: {
        QelCamera* camera = CreateRecordObject<QelCamera>(name, referenced);
        if (camera) ReadCamera(camera);
        attribute = camera;
        break;
    }
    case AttributeKind::Stereo:
        attribute = CreateRecordObject<QelCameraStereo>(name, referenced);
        if (attribute) GetFile()->ReadIntField("Version", 0);
        break;
    case AttributeKind::Switcher: {
        QelCameraSwitcher* switcher = CreateRecordObject<QelCameraSwitcher>(name, referenced);
        if (switcher) ReadCameraSwitcher(switcher);
        attribute = switcher;
        break;
    }
    case AttributeKind::Marker: {
        QelMarker* marker = CreateRecordObject<QelMarker>(name, referenced);
        if (marker) {
            marker->SetType(row->subType);
            ReadMarker(marker);
        }
        attribute = marker;
        break;
    }
    case AttributeKind::Skeleton: {
        QelSkeleton* skeleton = CreateRecordObject<QelSkeleton>(name, referenced);
        if (skeleton) {
            skeleton->SetSkeletonType(row->subType);
            ReadSkeleton(skeleton);
        }
        attribute = skeleton;
        break;
    }
    default:
        if (std::strcmp(row->word, "CachedEffect") == 0)
            attribute = CreateRecordObject<QelCachedEffect>(name, referenced);
        else if (std::strcmp(row->word, "LodGroup") == 0)
            attribute = CreateRecordObject<QelLODGroup>(name, referenced);
        else
            attribute = CreateRecordObject<QelOpticalReference>(name, referenced);
        break;
    }
    if (!attribute) return nullptr;
    ReadObjectProperties(attribute);
    if (row->kind == AttributeKind::Stereo) ReadCameraStereoPrecompFile(static_cast<QelCameraStereo*>(attribute));
    return attribute;
}

bool QelNativeReader7::ReadCameraStereoPrecompFile(QelCameraStereo* stereo)
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    const QelString name = stereo->PrecompFileName.GetString();
    const QelString relative = stereo->RelativePrecompFileName.GetString();
    if (!s.GetBoolOption(QelNativeReader7Options::kExtractEmbedded, true) || name.IsEmpty() || relative.IsEmpty() ||
        !file.BeginReadField("PrecompFileContent"))
        return true;
    const QelString media = CreateMediaFolder();
    QelString path = name;
    QelString relativeName = relative;
    // The extraction keeps the file inside the media folder and never replaces one already there.
    const bool extracted = !media.IsEmpty() && file.ExtractEmbeddedFile(path, relativeName, media, nullptr);
    file.EndReadField();
    return extracted;
}

bool QelNativeReader7::ReadNull(QelNull* null)
{
    QelReadNativeNullFields(*GetFile(), null);
    return true;
}

bool QelNativeReader7::ReadSkeleton(QelSkeleton* skeleton)
{
    QelReadNativeSkeletonFields(*GetFile(), skeleton);
    return true;
}

bool QelNativeReader7::ReadMarker(QelMarker* marker)
{
    QelReadNativeMarkerFields(*GetFile(), marker, true);
    return true;
}

bool QelNativeReader7::ReadCamera(QelCamera* camera)
{
    QelReadNativeCameraFields(*GetFile(), camera);
    return true;
}

// ---- Camera switchers -------------------------------------------------------------------------

bool QelNativeReader7::ReadCameraSwitcher(QelCameraSwitcher* switcher)
{
    QelNativeFile& file = *GetFile();
    switcher->SetDefaultCameraIndex(file.ReadIntField("CameraId", 0));
    if (file.BeginReadField("CameraIndexName")) {
        switcher->ClearCameraNames();
        const int count = file.GetValueCount();
        for (int i = 0; i < count; ++i) switcher->AddCameraName(QelObject::StripPrefix(file.ReadString()));
        file.EndReadField();
    }
    return true;
}

void QelNativeReader7::ReadGlobalCameraSwitcher(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    if (!file.BeginReadField("Switcher")) return;
    if (switcher && file.BeginReadBlock()) {
        ReadCameraSwitcher(switcher);
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelNativeReader7::RemapCameraSwitcherIndices(QelScene* scene) { QelRemapCameraSwitcherIndices(scene); }

// ---- Models -----------------------------------------------------------------------------------

bool QelNativeReader7::ReadModel(QelNode* node, const char*)
{
    QelNativeFile& file = *GetFile();
    if (file.ReadIntField("Version", 100) < 232) node->SetOlderFileFlag(true);
    file.ReadStringField("Hidden", "");
    ReadModelShading(node);
    ReadModelCulling(node);
    ReadModelTargetRotations(node);
    ReadObjectProperties(node);
    node->ApplyPropertiesToPivots();
    int inheritType = 0;
    node->SetTransformationInheritType(node->GetTransformationInheritType(inheritType));
    return true;
}

void QelNativeReader7::ReadModelShading(QelNode* node) { QelReadNativeModelShading(*GetFile(), node); }

void QelNativeReader7::ReadModelCulling(QelNode* node) { QelReadNativeModelCulling(*GetFile(), node); }

void QelNativeReader7::ReadModelTargetRotations(QelNode* node) { QelReadNativeModelTargetRotations(*GetFile(), node); }
