// Scene adaptation of the version-6 writer: a version-6 file knows far less of the scene model, so
// objects are left out (animation objects among them: the takes section carries the animation),
// unnamed attributes, deformers and clusters get names (records refer to objects by name), area
// lights become point lights with old-style cone properties, and for the older version names the
// newer properties are hidden. Every change is recorded in the writer's own record and undone
// after the write, so the caller's scene means the same and two exports on two threads do not mix.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelSceneAdaptation.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/io/QelNativeNameStrategy.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelCachedEffect.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelProceduralTexture.h"

#include <cstring>

namespace {

// The version names whose targets do not know the newer properties.
constexpr const char* kOldVersionNames[] = {"QEL200508_KT70", "QEL60_KT60", "QEL200602_KT75", "QEL200608",
                                            "QEL200611",      "QEL200900",  "QEL201000"};

constexpr const char* kNewerLightProperties[] = {"InnerAngle",   "OuterAngle",    "AreaLightShape", "LeftBarnDoor",
                                                 "RightBarnDoor", "TopBarnDoor", "BottomBarnDoor", "EnableBarnDoor"};

// The classes left out of every version-6 file.
const QelClassId* const kLeftOutClasses[] = {&QelBlendShape::ClassId, &QelBlendShapeChannel::ClassId, &QelShape::ClassId,
                                             &QelLine::ClassId,       &QelProceduralTexture::ClassId,
                                             &QelCachedEffect::ClassId};

// Written as the takes section, not as objects.
const QelClassId* const kAnimationClasses[] = {&QelAnimStack::ClassId, &QelAnimLayer::ClassId,
                                               &QelAnimCurveNode::ClassId, &QelAnimCurve::ClassId};

// The version below which a property of the value type is hidden; 0 for never.
int HiddenBelow(const QelProperty& property)
{
    const QelDataType type = property.GetDataType();
    switch (type.GetType()) {
    case kQelValueByte:
    case kQelValueUByte:
    case kQelValueShort:
    case kQelValueUShort:
    case kQelValueUInteger:
    case kQelValueLongLong:
    case kQelValueULongLong:
    case kQelValueHalfFloat: return 201000;
    case kQelValueVector2:
    case kQelValueBlob:
    case kQelValueDistance:
    case kQelValueDateTime: return 200900;
    default: return type == QelGetStandardDataType(kQelDataTypeCompound) ? 200900 : 0;
    }
}

template <typename Visit> void ForEachSceneMember(QelScene* scene, const QelClassId& classId, Visit visit)
{
    const QelProperty& members = scene->GetRootProperty();
    const int count = members.GetSourceObjectCount(classId);
    for (int i = 0; i < count; ++i)
        if (QelObject* object = members.GetSourceObject(classId, i)) visit(object, i);
}

} // namespace

bool QelNativeWriter6::PrepareScene(QelScene* scene)
{
    if (!scene || !mAdaptation) return true;
    QelSceneAdaptation& a = *mAdaptation;
    a.CopyShapeWeightsToGeometry(scene, GetManager(), false, false);
    for (const QelClassId* id : kLeftOutClasses) ForEachSceneMember(scene, *id, [&](QelObject* object, int) { a.Unsave(object); });
    const QelClassId cache = QelManager::FindClass("QelCache");
    ForEachSceneMember(scene, cache, [&](QelObject* object, int) {
        // A cache used by cached effects only (its other destination is its scene) is left out.
        const int effects = object->GetDestinationObjectCount<QelCachedEffect>();
        if (object->GetRootProperty().GetDestinationObjectCount() == effects + 1) a.Unsave(object);
    });

    // Version-6 records name the objects they refer to.
    ForEachSceneMember(scene, QelNodeAttribute::ClassId, [&](QelObject* attribute, int index) {
        if (*attribute->GetName()) return;
        if (QelNode* node = attribute->GetDestinationObject<QelNode>(0)) {
            a.Rename(attribute, node->GetName());
        } else {
            QelString name("NodeAttribute ");
            name += index;
            a.Rename(attribute, name);
        }
    });
    ForEachSceneMember(scene, QelDeformer::ClassId, [&](QelObject* object, int) {
        if (*object->GetName()) return;
        QelNodeAttribute* attribute = object->GetDestinationObject<QelNodeAttribute>(0);
        QelNode* node = attribute ? attribute->GetDestinationObject<QelNode>(0) : nullptr;
        if (!node) return;
        const int type = static_cast<QelDeformer*>(object)->GetDeformerType();
        QelString name(type == kQelDeformerSkin ? "Skin " : type == kQelDeformerVertexCache ? "VertexCache " : " ");
        name += node->GetName();
        a.Rename(object, name);
    });
    ForEachSceneMember(scene, QelSubDeformer::ClassId, [&](QelObject* object, int) {
        if (*object->GetName()) return;
        if (QelNode* link = object->GetSourceObject<QelNode>(0)) a.Rename(object, QelString("Cluster ") + link->GetName());
    });

    ForEachSceneMember(scene, QelLight::ClassId, [&](QelObject* light, int) { a.LightAreaToPoint(static_cast<QelLight*>(light)); });
    a.AddLightCones(scene, false);
    a.ReverseConstrainedObjects(scene);

    if (UsesOldVersionName()) {
        const int code = GetTargetVersion();
        const QelProperty& members = scene->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
            QelObject* member = members.GetSourceObject(i);
            if (!member) continue;
            for (QelProperty p = member->GetFirstProperty(); p.IsValid(); p = member->GetNextProperty(p))
                if (code < HiddenBelow(p)) a.Hide(member, p);
            if (QelCast<QelNode>(member)) {
                a.Hide(member, member->FindProperty("Visibility Inheritance"));
            } else if (QelCast<QelVideo>(member)) {
                a.Hide(member, member->FindProperty("ImageSequence"));
                a.Hide(member, member->FindProperty("ImageSequenceOffset"));
            } else if (QelCast<QelLight>(member)) {
                for (const char* name : kNewerLightProperties) a.Hide(member, member->FindProperty(name));
            }
        }
        if (QelGlobalSettings* settings = scene->GetGlobalSettings()) {
            a.Hide(settings, settings->FindProperty("CurrentTimeMarker"));
            const QelProperty markers = settings->FindProperty("TimeMarker");
            a.Hide(settings, markers);
            // Children are recorded by their full names, so that they are found again afterwards.
            for (QelProperty c = markers.IsValid() ? markers.GetFirstDescendant() : QelProperty(); c.IsValid();
                 c = markers.GetNextDescendant(c))
                a.Hide(settings, c);
        }
    }
    a.DowngradeCharacters(scene);
    for (const QelClassId* id : kAnimationClasses) ForEachSceneMember(scene, *id, [&](QelObject* object, int) { a.Unsave(object); });

    // The names are encoded for the file; the ones that change are recorded to be given back.
    struct Name {
        QelObject* object;
        QelString initial;
        QelString current;
    };
    QelArray<Name*> names;
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i)
        if (QelObject* member = members.GetSourceObject(i))
            names.Add(QelNew<Name>(Name{member, QelString(member->GetInitialName()), QelString(member->GetName())}));
    QelNativeNameStrategy strategy;
    strategy.EncodeScene(scene);
    for (int i = 0; i < names.GetCount(); ++i) {
        Name* name = names[i];
        if (!name) continue;
        const bool changed = std::strcmp(name->object->GetName(), name->current) != 0 ||
                             std::strcmp(name->object->GetInitialName(), name->initial) != 0;
        if (changed) {
            const QelString encoded = name->object->GetName();
            const QelString encodedInitial = name->object->GetInitialName();
            name->object->SetInitialName(name->initial);
            name->object->SetName(name->current);
            a.Rename(name->object, encoded);
            name->object->SetInitialName(encodedInitial);
            name->object->SetName(encoded);
        }
        QelDelete(name);
    }
    return true;
}

bool QelNativeWriter6::UsesOldVersionName() const
{
    for (const char* name : kOldVersionNames)
        if (mFileExportVersion == name) return true;
    return false;
}

bool QelNativeWriter6::RestoreScene(QelScene* scene)
{
    (void)scene;
    if (mAdaptation) mAdaptation->Undo();
    int code = GetTargetVersion();
    if (code == -1) code = 6100;
    return code < 200900;
}
