// Scene adaptation of the version-7 writer: before the sections are written the scene is made to
// look as an older target expects (properties hidden, objects left out, old-style properties and
// values); afterwards every change is undone, so the caller's scene is the same as before.
#include "sdk/formats/native/QelNativeWriter7Adaptation.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/formats/native/QelNativeConstrainedProperties.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/object/QelObject.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelProceduralTexture.h"
#include "sdk/object/QelVideo.h"

namespace {

constexpr int kLightTypePoint = 0;
constexpr int kLightTypeArea = 3;

constexpr const char* kAreaLightProperties[] = {"AreaLightShape", "LeftBarnDoor", "RightBarnDoor",
                                                "TopBarnDoor",    "BottomBarnDoor", "EnableBarnDoor"};

// The limbs whose roll, roll link and roll mode properties a 2012 target does not know.
struct LimbRow {
    const char* roll;
    const char* link;
    const char* mode;
};
constexpr LimbRow kLimbRows[] = {
    {"LeftUpLegRollEx", "LeftUpLegRollExLink", "LeftUpLegRollExMode"},
    {"LeftLegRollEx", "LeftLegRollExLink", "LeftLegRollExMode"},
    {"RightUpLegRollEx", "RightUpLegRollExLink", "RightUpLegRollExMode"},
    {"RightLegRollEx", "RightLegRollExLink", "RightLegRollExMode"},
    {"LeftArmRollEx", "LeftArmRollExLink", "LeftArmRollExMode"},
    {"LeftForeArmRollEx", "LeftForeArmRollExLink", "LeftForeArmRollExMode"},
    {"RightArmRollEx", "RightArmRollExLink", "RightArmRollExMode"},
    {"RightForeArmRollEx", "RightForeArmRollExLink", "RightForeArmRollExMode"},
};

constexpr const char* kNewCharacterProperties[] = {
    "RealisticShoulder",       "CollarStiffnessX",          "CollarStiffnessY",         "CollarStiffnessZ",
    "ExtraCollarRatio",        "LeftLegMaxExtensionAngle",  "RightLegMaxExtensionAngle", "LeftArmMaxExtensionAngle",
    "RightArmMaxExtensionAngle", "StretchStartArmsAndLegs", "StretchStopArmsAndLegs",   "SnSScaleArmsAndLegs",
    "SnSReachLeftWrist",       "SnSReachRightWrist",        "SnSReachLeftAnkle",        "SnSReachRightAnkle",
    "SnSScaleSpine",           "SnSScaleSpineChildren",     "SnSSpineFreedom",          "SnSReachChestEnd",
    "SnSScaleNeck",            "SnSNeckFreedom",            "SnSReachHead",
};

// The old-style light properties and the angles they are made from.
struct ConeRow {
    const char* oldName;
    const char* source;
};
constexpr ConeRow kConeRows[] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};

bool LeftOutFor2011(const QelObject* object)
{
    const QelClassId id = object->GetRuntimeClassId();
    return id.Is(QelBlendShape::ClassId) || id.Is(QelBlendShapeChannel::ClassId) || id.Is(QelShape::ClassId) ||
           id.Is(QelLine::ClassId) || id.Is(QelProceduralTexture::ClassId);
}

template <typename T> void DeleteAll(QelArray<T*>& items)
{
    for (int i = 0; i < items.GetCount(); ++i) QelDelete(items[i]);
    items.Clear();
}

// Every layer of every stack of the scene.
QelArray<QelAnimLayer*> LayersOf(QelScene* scene)
{
    QelArray<QelAnimLayer*> layers;
    const QelArray<QelAnimStack*> stacks = QelCollectDocumentMembers<QelAnimStack>(scene);
    for (int s = 0; s < stacks.GetCount(); ++s)
        for (int l = 0; stacks[s] && l < stacks[s]->GetLayerCount(); ++l) layers.Add(stacks[s]->GetLayer(l));
    return layers;
}

} // namespace

void QelSceneAdaptation7::Clear()
{
    DeleteAll(hidden);
    unsaved.Clear();
    areaLights.Clear();
    DeleteAll(created);
    DeleteAll(characters);
    DeleteAll(weights);
    DeleteAll(reversals);
}

void QelNativeWriter7::HideProperty(QelObject* owner, const QelProperty& property)
{
    if (!mAdaptation || !owner || !property.IsValid() || property.GetFlag(kQelPropertyFlagNotSavable)) return;
    auto* entry = QelNew<QelSceneAdaptation7::HiddenProperty>(QelSceneAdaptation7::HiddenProperty{owner, property.GetName()});
    if (!entry || mAdaptation->hidden.Add(entry) < 0) {
        QelDelete(entry);
        return;
    }
    QelProperty(property).ModifyFlag(kQelPropertyFlagNotSavable, true);
}

void QelNativeWriter7::MoveShapeWeightsToGeometry(QelScene* scene)
{
    if (!scene || !mAdaptation) return;
    QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>(0);
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    if (!layer) return;
    // As many geometries as the scene has shapes: a 2011 target converts that many.
    const int shapes = scene->GetSourceObjectCount<QelShape>();
    for (int i = 0; i < shapes; ++i) {
        QelGeometry* geometry = scene->GetSourceObject<QelGeometry>(i);
        if (!geometry) continue;
        for (int b = 0; b < geometry->GetDeformerCount(kQelDeformerBlendShape); ++b) {
            auto* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(b, kQelDeformerBlendShape));
            if (!blendShape) continue;
            for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
                QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                if (!channel) continue;
                QelProperty percent = channel->DeformPercent;
                QelAnimCurveNode* percentNode = percent.GetCurveNode(layer, false);
                QelAnimCurve* percentCurve = percent.GetCurve(layer, false);
                QelShape* shape = channel->GetTargetShape(0);
                if (shape) {
                    const char* name = shape->GetName();
                    const bool existed = geometry->FindProperty(name).IsValid();
                    geometry->CreateShapeProperty(name);
                    QelProperty weight = geometry->FindProperty(name);
                    auto* record = weight.IsValid() ? QelNew<QelSceneAdaptation7::ShapeWeight>() : nullptr;
                    if (record) {
                        *record = {geometry, QelString(name), !existed, weight.Get<double>(), nullptr, nullptr, nullptr, false};
                        if (mAdaptation->weights.Add(record) < 0) {
                            QelDelete(record);
                            record = nullptr;
                        }
                    }
                    if (record) {
                        weight.CopyValue(percent);
                        if (percentCurve) {
                            QelAnimCurveNode* weightNode = weight.GetCurveNode(layer, false);
                            QelAnimCurve* weightCurve = weight.GetCurve(layer, false);
                            if (weightCurve) {
                                // Kept aside to be put back afterwards, outside every document.
                                record->backup = QelAnimCurveZFCurve::Create(GetManager(), "");
                                if (record->backup) record->backup->CopyFrom(*weightCurve, true);
                            } else {
                                weightCurve = weight.GetCurve(layer, true);
                                record->curveCreated = weightCurve != nullptr;
                                if (!weightNode) record->createdNode = weight.GetCurveNode(layer, false);
                            }
                            record->curve = weightCurve;
                            if (weightCurve) weightCurve->CopyFrom(*percentCurve, true);
                        }
                    }
                }
                // The channel's weight and its animation are not written; the channel keeps them.
                HideProperty(channel, percent);
                for (QelObject* object : {static_cast<QelObject*>(percentNode), static_cast<QelObject*>(percentCurve)}) {
                    if (object && object->GetObjectFlags(kQelObjectFlagSavable)) {
                        object->SetObjectFlags(kQelObjectFlagSavable, false);
                        mAdaptation->unsaved.Add(object);
                    }
                }
            }
        }
    }
}

bool QelNativeWriter7::PrepareScene(QelScene* scene)
{
    const int target = QelNativeFile::GetVersionFromName(mFileExportVersion);
    if (!scene || !mAdaptation || target <= 0) return false;
    QelSceneAdaptation7& a = *mAdaptation;

    if (target <= 201100) {
        MoveShapeWeightsToGeometry(scene);
        const int count = scene->GetRootProperty().GetSourceObjectCount();
        for (int i = 0; i < count; ++i) {
            QelObject* member = scene->GetRootProperty().GetSourceObject(i);
            if (!member) continue;
            if (LeftOutFor2011(member)) {
                if (member->GetObjectFlags(kQelObjectFlagSavable)) {
                    member->SetObjectFlags(kQelObjectFlagSavable, false);
                    a.unsaved.Add(member);
                }
            } else if (auto* node = QelCast<QelNode>(member)) {
                HideProperty(node, node->FindProperty("Visibility Inheritance"));
            } else if (QelCast<QelVideo>(member)) {
                HideProperty(member, member->FindProperty("ImageSequence"));
                HideProperty(member, member->FindProperty("ImageSequenceOffset"));
            } else if (auto* light = QelCast<QelLight>(member)) {
                if (light->LightType.Get<int>() == kLightTypeArea) {
                    light->LightType.Set(kLightTypePoint);
                    a.areaLights.Add(light);
                }
                for (const char* name : kAreaLightProperties) HideProperty(light, light->FindProperty(name));
            }
        }
    }

    if (target <= 201200) {
        const QelArray<QelAnimLayer*> layers = LayersOf(scene);
        const QelArray<QelAnimStack*> stacks = QelCollectDocumentMembers<QelAnimStack>(scene);
        const QelArray<QelLight*> lights = QelCollectDocumentMembers<QelLight>(scene);
        for (int i = 0; i < lights.GetCount(); ++i) {
            QelLight* light = lights[i];
            if (!light) continue;
            for (const ConeRow& row : kConeRows) {
                const QelProperty source = light->FindProperty(row.source);
                bool found = false;
                QelProperty old = QelProperty::Create(light, QelGetStandardDataType(kQelDataTypeNumber), row.oldName, "",
                                                      true, &found);
                if (!old.IsValid()) continue;
                auto* record = found ? nullptr : QelNew<QelSceneAdaptation7::CreatedProperty>();
                if (record) {
                    record->owner = light;
                    record->name = row.oldName;
                    if (a.created.Add(record) < 0) {
                        QelDelete(record);
                        record = nullptr;
                    }
                }
                old.ModifyFlag(kQelPropertyFlagAnimatable, true);
                old.CopyValue(source);
                // Curve nodes the sharing makes are taken away again afterwards.
                QelArray<QelAnimCurveNode*> before;
                for (int l = 0; l < layers.GetCount(); ++l) before.Add(old.GetCurveNode(layers[l], false));
                for (int s = 0; s < stacks.GetCount(); ++s) QelLegacyAnim::ShareAnimation(old, source, stacks[s]);
                for (int l = 0; record && l < layers.GetCount(); ++l) {
                    QelAnimCurveNode* node = old.GetCurveNode(layers[l], false);
                    if (node && !before[l]) record->curveNodes.Add(node);
                }
                HideProperty(light, source);
            }
        }
        const QelArray<QelCharacter*> characters = QelCollectDocumentMembers<QelCharacter>(scene);
        for (int i = 0; i < characters.GetCount(); ++i) {
            QelCharacter* character = characters[i];
            if (!character) continue;
            for (const LimbRow& row : kLimbRows)
                for (const char* name : {row.roll, row.link, row.mode}) HideProperty(character, character->FindProperty(name));
            for (const char* name : kNewCharacterProperties) HideProperty(character, character->FindProperty(name));
            auto* record = QelNew<QelSceneAdaptation7::Character>(QelSceneAdaptation7::Character{character, character->GetVersion()});
            if (!record || a.characters.Add(record) < 0) {
                QelDelete(record);
                continue;
            }
            character->SetVersionAndConvertRolls(0);
        }
    }

    // Every version-7 target: a constrained object is written as a destination of the constraint's
    // property, the way the readers of these files expect it.
    const QelArray<QelConstraint*> constraints = QelCollectDocumentMembers<QelConstraint>(scene);
    for (int i = 0; i < constraints.GetCount(); ++i) {
        QelConstraint* constraint = constraints[i];
        const QelConstrainedPropertyNames names = QelGetConstrainedPropertyNames(constraint->GetConstraintType());
        for (const char* name : {names.first, names.second}) {
            if (!name) continue;
            QelProperty property = constraint->FindProperty(name);
            QelObject* constrained = property.GetSourceObject(0);
            if (!constrained) continue;
            auto* record = QelNew<QelSceneAdaptation7::Reversal>();
            if (!record) continue;
            if (a.reversals.Add(record) < 0) {
                QelDelete(record);
                continue;
            }
            record->constraint = constraint;
            record->name = name;
            record->constrained = constrained;
            for (int s = 0; s < property.GetSourceObjectCount(); ++s) record->sources.Add(property.GetSourceObject(s));
            for (int d = 0; d < property.GetDestinationObjectCount(); ++d)
                record->destinations.Add(property.GetDestinationObject(d));
            property.DisconnectSourceObject(constrained);
            property.DisconnectAllDestinationObjects();
            property.ConnectDestinationObject(constrained);
        }
    }
    return false;
}

bool QelNativeWriter7::RestoreScene(QelScene* scene)
{
    if (!mAdaptation) return false;
    QelSceneAdaptation7& a = *mAdaptation;
    (void)scene;

    // In reverse order of PrepareScene.
    for (int i = a.reversals.GetCount() - 1; i >= 0; --i) {
        QelSceneAdaptation7::Reversal* record = a.reversals[i];
        QelProperty property = record->constraint->FindProperty(record->name);
        if (!property.IsValid()) continue;
        property.DisconnectDestinationObject(record->constrained);
        property.DisconnectAllSourceObjects();
        for (int s = 0; s < record->sources.GetCount(); ++s) property.ConnectSourceObject(record->sources[s]);
        for (int d = 0; d < record->destinations.GetCount(); ++d)
            property.ConnectDestinationObject(record->destinations[d]);
    }
    for (int i = 0; i < a.characters.GetCount(); ++i) {
        QelCharacter* character = a.characters[i]->character;
        character->RestoreCurrentRolls();
        character->SetVersion(a.characters[i]->version);
    }
    for (int i = 0; i < a.created.GetCount(); ++i) {
        QelSceneAdaptation7::CreatedProperty* record = a.created[i];
        QelProperty property = record->owner->FindProperty(record->name);
        if (property.IsValid()) property.Destroy();
        for (int n = 0; n < record->curveNodes.GetCount(); ++n) record->curveNodes[n]->Destroy();
    }
    for (int i = a.weights.GetCount() - 1; i >= 0; --i) {
        QelSceneAdaptation7::ShapeWeight* record = a.weights[i];
        if (record->backup) {
            if (record->curve) record->curve->CopyFrom(*record->backup, true);
            record->backup->Destroy();
        } else if (record->curveCreated) {
            record->curve->Destroy();
            if (record->createdNode) record->createdNode->Destroy();
        }
        QelProperty weight = record->geometry->FindProperty(record->name);
        if (record->created) weight.Destroy();
        else weight.Set(record->value);
    }
    for (int i = 0; i < a.areaLights.GetCount(); ++i) a.areaLights[i]->LightType.Set(kLightTypeArea);
    for (int i = 0; i < a.unsaved.GetCount(); ++i) a.unsaved[i]->SetObjectFlags(kQelObjectFlagSavable, true);
    for (int i = 0; i < a.hidden.GetCount(); ++i) {
        QelProperty property = a.hidden[i]->owner->FindProperty(a.hidden[i]->name);
        if (property.IsValid()) property.ModifyFlag(kQelPropertyFlagNotSavable, false);
    }
    a.Clear();
    return false;
}
