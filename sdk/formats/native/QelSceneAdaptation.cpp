// The steps of scene adaptation the native writers share, each recorded so that Undo puts the
// caller's scene back as it was.
#include "sdk/formats/native/QelSceneAdaptation.h"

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

void QelSceneAdaptation::Clear()
{
    DeleteAll(hidden);
    unsaved.Clear();
    DeleteAll(renamed);
    areaLights.Clear();
    DeleteAll(created);
    DeleteAll(characters);
    DeleteAll(weights);
    DeleteAll(reversals);
}

void QelSceneAdaptation::Hide(QelObject* owner, const QelProperty& property)
{
    if (!owner || !property.IsValid() || property.GetFlag(kQelPropertyFlagNotSavable)) return;
    auto* entry = QelNew<HiddenProperty>(HiddenProperty{owner, property.GetHierarchicalName()});
    if (!entry || hidden.Add(entry) < 0) {
        QelDelete(entry);
        return;
    }
    QelProperty(property).ModifyFlag(kQelPropertyFlagNotSavable, true);
}

void QelSceneAdaptation::Unsave(QelObject* object)
{
    if (!object || !object->GetObjectFlags(kQelObjectFlagSavable)) return;
    if (unsaved.Add(Unsaved{object, object->GetAllObjectFlags()}) < 0) return;
    object->SetObjectFlags(kQelObjectFlagSavable, false);
}

void QelSceneAdaptation::Rename(QelObject* object, const char* name)
{
    if (!object) return;
    auto* entry = QelNew<Renamed>(Renamed{object, QelString(object->GetInitialName()), QelString(object->GetName())});
    if (!entry || renamed.Add(entry) < 0) {
        QelDelete(entry);
        return;
    }
    object->SetName(name);
}

void QelSceneAdaptation::LightAreaToPoint(QelLight* light)
{
    if (!light || light->LightType.Get<int>() != kLightTypeArea) return;
    if (areaLights.Add(light) < 0) return;
    light->LightType.Set(kLightTypePoint);
}

void QelSceneAdaptation::CopyShapeWeightsToGeometry(QelScene* scene, QelManager* manager, bool needLayer,
                                                   bool hideChannels)
{
    if (!scene) return;
    QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>(0);
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    if (!layer && needLayer) return;
    // As many geometries as the scene has shapes: an older target converts that many.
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
                QelAnimCurveNode* percentNode = layer ? percent.GetCurveNode(layer, false) : nullptr;
                QelAnimCurve* percentCurve = layer ? percent.GetCurve(layer, false) : nullptr;
                QelShape* shape = channel->GetTargetShape(0);
                if (shape) {
                    const char* name = shape->GetName();
                    const bool existed = geometry->FindProperty(name).IsValid();
                    geometry->CreateShapeProperty(name);
                    QelProperty weight = geometry->FindProperty(name);
                    auto* record = weight.IsValid() ? QelNew<ShapeWeight>() : nullptr;
                    if (record) {
                        *record = {geometry, QelString(name), !existed, weight.Get<double>(), nullptr, nullptr, nullptr, false};
                        if (weights.Add(record) < 0) {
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
                                record->backup = QelAnimCurveZFCurve::Create(manager, "");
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
                if (!hideChannels) continue;
                // The channel's weight and its animation are not written; the channel keeps them.
                Hide(channel, percent);
                Unsave(percentNode);
                Unsave(percentCurve);
            }
        }
    }
}

void QelSceneAdaptation::AddLightCones(QelScene* scene, bool hideSources)
{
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
            auto* record = found ? nullptr : QelNew<CreatedProperty>();
            if (record) {
                record->owner = light;
                record->name = row.oldName;
                if (created.Add(record) < 0) {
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
            if (hideSources) Hide(light, source);
        }
    }
}

void QelSceneAdaptation::DowngradeCharacters(QelScene* scene)
{
    const QelArray<QelCharacter*> list = QelCollectDocumentMembers<QelCharacter>(scene);
    for (int i = 0; i < list.GetCount(); ++i) {
        QelCharacter* character = list[i];
        if (!character) continue;
        for (const LimbRow& row : kLimbRows)
            for (const char* name : {row.roll, row.link, row.mode}) Hide(character, character->FindProperty(name));
        for (const char* name : kNewCharacterProperties) Hide(character, character->FindProperty(name));
        auto* record = QelNew<Character>(Character{character, character->GetVersion()});
        if (!record || characters.Add(record) < 0) {
            QelDelete(record);
            continue;
        }
        character->SetVersionAndConvertRolls(0);
    }
}

void QelSceneAdaptation::ReverseConstrainedObjects(QelScene* scene)
{
    const QelArray<QelConstraint*> constraints = QelCollectDocumentMembers<QelConstraint>(scene);
    for (int i = 0; i < constraints.GetCount(); ++i) {
        QelConstraint* constraint = constraints[i];
        const QelConstrainedPropertyNames names = QelGetConstrainedPropertyNames(constraint->GetConstraintType());
        for (const char* name : {names.first, names.second}) {
            if (!name) continue;
            QelProperty property = constraint->FindProperty(name);
            QelObject* constrained = property.GetSourceObject(0);
            if (!constrained) continue;
            auto* record = QelNew<Reversal>();
            if (!record) continue;
            if (reversals.Add(record) < 0) {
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
}

void QelSceneAdaptation::Undo()
{
    // Flags first: objects the adaptation made (weight curves, curve nodes) may have had their flags
    // saved too, and they go below.
    for (int i = 0; i < unsaved.GetCount(); ++i) unsaved[i].object->SetAllObjectFlags(unsaved[i].flags);
    for (int i = reversals.GetCount() - 1; i >= 0; --i) {
        Reversal* record = reversals[i];
        QelProperty property = record->constraint->FindProperty(record->name);
        if (!property.IsValid()) continue;
        property.DisconnectDestinationObject(record->constrained);
        property.DisconnectAllSourceObjects();
        for (int s = 0; s < record->sources.GetCount(); ++s) property.ConnectSourceObject(record->sources[s]);
        for (int d = 0; d < record->destinations.GetCount(); ++d)
            property.ConnectDestinationObject(record->destinations[d]);
    }
    for (int i = 0; i < characters.GetCount(); ++i) {
        QelCharacter* character = characters[i]->character;
        character->RestoreCurrentRolls();
        character->SetVersion(characters[i]->version);
    }
    for (int i = 0; i < created.GetCount(); ++i) {
        CreatedProperty* record = created[i];
        QelProperty property = record->owner->FindProperty(record->name);
        if (property.IsValid()) property.Destroy();
        for (int n = 0; n < record->curveNodes.GetCount(); ++n) record->curveNodes[n]->Destroy();
    }
    for (int i = weights.GetCount() - 1; i >= 0; --i) {
        ShapeWeight* record = weights[i];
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
    for (int i = 0; i < areaLights.GetCount(); ++i) areaLights[i]->LightType.Set(kLightTypeArea);
    // Names back in reverse order, so an object renamed twice ends with its first name.
    for (int i = renamed.GetCount() - 1; i >= 0; --i) {
        renamed[i]->object->SetInitialName(renamed[i]->initial);
        renamed[i]->object->SetName(renamed[i]->current);
    }
    for (int i = 0; i < hidden.GetCount(); ++i) {
        QelProperty property = hidden[i]->owner->FindPropertyHierarchical(hidden[i]->name);
        if (property.IsValid()) property.ModifyFlag(kQelPropertyFlagNotSavable, false);
    }
    Clear();
}
