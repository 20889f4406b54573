// QelNativeReader6: model records and the node attributes they carry. A version-6 model keeps its
// attribute's settings in its own property block, so the attribute takes the node's properties of
// the same name and type once the block is read; the producer cameras take back the vectors of
// their camera record, which the block may have overwritten.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/formats/native/QelReferenceList.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLodGroup.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelSkeleton.h"

#include <cmath>
#include <cstring>

namespace {

enum class Attribute6 { LodGroup, Null, Marker, Skeleton, Nurb, Patch, Mesh, Light, Camera, Stereo, Switcher, Optical };

struct Attribute6Word {
    const char* word;
    Attribute6 kind;
    int subType; // marker or skeleton type
};

// The first match in table order wins.
constexpr Attribute6Word kAttribute6Words[] = {
    {"LodGroup", Attribute6::LodGroup, 0},     {"Null", Attribute6::Null, 0},
    {"Marker", Attribute6::Marker, 0},         {"OpticalMarker", Attribute6::Marker, 1},
    {"IKEffector", Attribute6::Marker, 3},     {"FKEffector", Attribute6::Marker, 2},
    {"Root", Attribute6::Skeleton, 0},         {"Limb", Attribute6::Skeleton, 1},
    {"LimbNode", Attribute6::Skeleton, 2},     {"Effector", Attribute6::Skeleton, 3},
    {"Nurb", Attribute6::Nurb, 0},             {"Patch", Attribute6::Patch, 0},
    {"Mesh", Attribute6::Mesh, 0},             {"Light", Attribute6::Light, 0},
    {"Camera", Attribute6::Camera, 0},         {"CameraStereo", Attribute6::Stereo, 0},
    {"CameraSwitcher", Attribute6::Switcher, 0}, {"Optical", Attribute6::Optical, 0},
};

constexpr const char* kProducerCameraNames[] = {"Producer Perspective", "Producer Top",   "Producer Front",
                                                "Producer Back",        "Producer Right", "Producer Left",
                                                "Producer Bottom"};

QelVector4 PropertyPoint(const QelProperty& property)
{
    const QelDouble3 value = property.Get<QelDouble3>();
    return QelVector4(value[0], value[1], value[2], 1.0);
}

void SetPropertyPoint(QelProperty& property, const QelVector4& point)
{
    const QelDouble3 value(point.x, point.y, point.z);
    property.Set(&value, kQelValueVector, true);
}

} // namespace

// ---- Models -----------------------------------------------------------------------------------

bool QelNativeReader6::ReadModel(QelNode* node, const char* subType, QelReferenceList& references)
{
    QelNativeFile& file = *GetFile();
    if (file.ReadIntField("Version", 100) < 232) node->SetOlderFileFlag(true);
    file.ReadStringField("Hidden", "");
    QelReadNativeModelShading(file, node);
    QelReadNativeModelCulling(file, node);
    QelReadNativeModelTargetRotations(file, node);
    const bool readAttributeProperties = ReadNodeAttributeReference(node, subType, references);
    ReadRecordProperties(node, readAttributeProperties);
    node->ApplyPropertiesToPivots();
    CopyAttributePropertiesFromNode(node);
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (attribute && file.IsBinary() && attribute->GetAttributeType() == QelAttributeType::CameraStereo)
        ExtractStereoPrecomp(static_cast<QelCameraStereo*>(attribute));
    RestoreProducerCamera(node);
    return true;
}

bool QelNativeReader6::ReadNodeAttributeReference(QelNode* node, const char* subType, QelReferenceList& references)
{
    QelNativeFile& file = *GetFile();
    const QelString refTo = file.ReadStringField("NodeAttributeRefTo", "");
    const QelString attrName = file.ReadStringField("NodeAttributeName", "");
    QelObject* referenced = nullptr;
    if (!attrName.IsEmpty()) {
        if (refTo.IsEmpty()) {
            // An attribute read before is shared: its properties are its own record's.
            if (QelObject* shared = FindObject(attrName)) {
                if (QelNodeAttribute* attribute = QelCast<QelNodeAttribute>(shared)) node->SetNodeAttribute(attribute);
                return false;
            }
        } else if (const QelReferenceEntry* entry = references.Find(refTo)) {
            referenced = entry->external ? entry->object : FindObject(entry->objectName);
        }
    }
    QelNodeAttribute* attribute = CreateNodeAttribute(subType, QelObject::StripPrefix(attrName), attrName, referenced);
    if (!attribute) return false;
    node->SetNodeAttribute(attribute);
    return true;
}

void QelNativeReader6::CopyAttributePropertiesFromNode(QelNode* node)
{
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute) return;
    const QelProperty& root = node->GetRootProperty();
    root.BeginBatchLookup();
    for (QelProperty p = attribute->GetFirstProperty(); p.IsValid(); p = attribute->GetNextProperty(p)) {
        const QelProperty source = node->FindProperty(p.GetNameAsCStr(), p.GetDataType());
        // Only properties directly below the node's root count.
        if (!source.IsValid() || source.GetParent() != root) continue;
        if (source == p) continue;
        p.CopyValue(source);
    }
    root.EndBatchLookup();
}

void QelNativeReader6::RestoreProducerCamera(QelNode* node)
{
    QelCamera* camera = QelCast<QelCamera>(node->GetNodeAttribute());
    if (!camera) return;
    bool producer = false;
    for (const char* name : kProducerCameraNames) producer = producer || std::strcmp(node->GetName(), name) == 0;
    if (!producer) return;
    const QelNativeReader6Impl& s = *mImpl;
    const QelVector4 position = PropertyPoint(camera->Position);
    const double difference = std::fmax(std::fabs(position.x - s.lastCameraPosition.x),
                                        std::fmax(std::fabs(position.y - s.lastCameraPosition.y),
                                                  std::fabs(position.z - s.lastCameraPosition.z)));
    if (!(difference > 1e-6)) return;
    SetPropertyPoint(camera->Position, s.lastCameraPosition);
    SetPropertyPoint(camera->UpVector, s.lastCameraUpVector);
    SetPropertyPoint(camera->InterestPosition, s.lastCameraInterest);
}

// ---- Node attributes --------------------------------------------------------------------------

QelNodeAttribute* QelNativeReader6::CreateNodeAttribute(const char* word, const char* name, const char* fullName,
                                                        QelObject* referenced)
{
    const Attribute6Word* row = nullptr;
    for (const Attribute6Word& candidate : kAttribute6Words)
        if (word && std::strcmp(word, candidate.word) == 0) {
            row = &candidate;
            break;
        }
    if (!row) return nullptr;
    QelNativeFile& file = *GetFile();
    QelNodeAttribute* attribute = nullptr;
    switch (row->kind) {
    case Attribute6::LodGroup: attribute = CreateObject<QelLODGroup>(name, referenced); break;
    case Attribute6::Optical: attribute = CreateObject<QelOpticalReference>(name, referenced); break;
    case Attribute6::Null: {
        QelNull* null = CreateObject<QelNull>(name, referenced);
        if (null) QelReadNativeNullFields(file, null);
        attribute = null;
        break;
    }
    case Attribute6::Marker: {
        QelMarker* marker = CreateObject<QelMarker>(name, referenced);
        if (marker) {
            marker->SetType(row->subType);
            QelReadNativeMarkerFields(file, marker, false);
        }
        attribute = marker;
        break;
    }
    case Attribute6::Skeleton: {
        QelSkeleton* skeleton = CreateObject<QelSkeleton>(name, referenced);
        if (skeleton) {
            skeleton->SetSkeletonType(row->subType);
            QelReadNativeSkeletonFields(file, skeleton);
        }
        attribute = skeleton;
        break;
    }
    case Attribute6::Nurb: {
        QelNurbs* nurbs = CreateObject<QelNurbs>(name, referenced);
        if (nurbs) ReadNurbs(nurbs);
        attribute = nurbs;
        break;
    }
    case Attribute6::Patch: {
        QelPatch* patch = CreateObject<QelPatch>(name, referenced);
        if (patch) ReadPatch(patch);
        attribute = patch;
        break;
    }
    case Attribute6::Mesh: {
        QelMesh* mesh = CreateObject<QelMesh>(name, referenced);
        if (mesh) ReadMesh(mesh);
        attribute = mesh;
        break;
    }
    case Attribute6::Light: {
        QelLight* light = CreateObject<QelLight>(name, referenced, "HLVRLightDefinition");
        if (light) ReadLight(light);
        attribute = light;
        break;
    }
    case Attribute6::Camera: {
        QelCamera* camera = CreateObject<QelCamera>(name, referenced);
        if (camera) ReadCamera(camera);
        attribute = camera;
        break;
    }
    case Attribute6::Stereo:
        attribute = CreateObject<QelCameraStereo>(name, referenced);
        if (attribute) file.ReadIntField("Version", 0);
        break;
    case Attribute6::Switcher: {
        QelCameraSwitcher* switcher = CreateObject<QelCameraSwitcher>(name, referenced);
        if (switcher) ReadCameraSwitcherFields(switcher);
        attribute = switcher;
        break;
    }
    }
    if (attribute && fullName && *fullName && !FindObject(fullName)) RegisterObject(fullName, attribute);
    return attribute;
}

bool QelNativeReader6::ReadCamera(QelCamera* camera)
{
    QelReadNativeCameraFields(*GetFile(), camera);
    QelNativeReader6Impl& s = *mImpl;
    s.lastCameraPosition = PropertyPoint(camera->Position);
    s.lastCameraUpVector = PropertyPoint(camera->UpVector);
    s.lastCameraInterest = PropertyPoint(camera->InterestPosition);
    return true;
}

bool QelNativeReader6::ReadLight(QelLight* light)
{
    QelNativeFile& file = *GetFile();
    if (file.ReadIntField("LightTypeVersion", 0) > 201) {
        double color[3];
        if (file.ReadDouble3Field("Color", color)) {
            const QelDouble3 value(color[0], color[1], color[2]);
            light->Color.Set(&value, kQelValueVector, true);
        }
        light->Intensity.Set(file.ReadDoubleField("Intensity", 0.0));
        light->OuterAngle.Set(file.ReadDoubleField("ConeAngle", 0.0));
        light->Fog.Set(file.ReadDoubleField("Fog", 0.0));
    }
    light->LightType.Set(file.ReadIntField("LightType", 0));
    light->CastLightOnObject.Set(file.ReadIntField("CastLight", 1) != 0);
    return true;
}

bool QelNativeReader6::ExtractStereoPrecomp(QelCameraStereo* stereo)
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    QelString name = stereo->PrecompFileName.GetString();
    QelString relative = stereo->RelativePrecompFileName.GetString();
    if (!s.GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true) || name.IsEmpty() || relative.IsEmpty() ||
        !file.BeginReadField("PrecompFileContent"))
        return true;
    const QelString folder = s.GetStringOption(QelNativeReader6Options::kExtractFolder);
    const QelString media = file.GetMediaFolderPath(true, folder.IsEmpty() ? nullptr : folder.Buffer());
    // The file layer keeps the name inside the media folder and never replaces a file it did not
    // make; the camera's two names stay as the file gave them.
    if (!media.IsEmpty()) file.ExtractEmbeddedFile(name, relative, media, nullptr);
    file.EndReadField();
    return true;
}
