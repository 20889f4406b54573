// Scene adaptation of the version-7 writer: before the sections are written the scene is made to
// look as an older target expects (properties hidden, objects left out, old-style properties and
// values); afterwards every change is undone, so the caller's scene is the same as before.
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelSceneAdaptation.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelProceduralTexture.h"

namespace {

constexpr const char* kAreaLightProperties[] = {"AreaLightShape", "LeftBarnDoor", "RightBarnDoor",
                                                "TopBarnDoor",    "BottomBarnDoor", "EnableBarnDoor"};

bool LeftOutFor2011(const QelObject* object)
{
    const QelClassId id = object->GetRuntimeClassId();
    return id.Is(QelBlendShape::ClassId) || id.Is(QelBlendShapeChannel::ClassId) || id.Is(QelShape::ClassId) ||
           id.Is(QelLine::ClassId) || id.Is(QelProceduralTexture::ClassId);
}

} // namespace

void QelNativeWriter7::HideProperty(QelObject* owner, const QelProperty& property)
{
    if (mAdaptation) mAdaptation->Hide(owner, property);
}

void QelNativeWriter7::MoveShapeWeightsToGeometry(QelScene* scene)
{
    if (mAdaptation) mAdaptation->CopyShapeWeightsToGeometry(scene, GetManager(), true, true);
}

bool QelNativeWriter7::PrepareScene(QelScene* scene)
{
    const int target = QelNativeFile::GetVersionFromName(mFileExportVersion);
    if (!scene || !mAdaptation || target <= 0) return false;
    QelSceneAdaptation& a = *mAdaptation;

    if (target <= 201100) {
        MoveShapeWeightsToGeometry(scene);
        const int count = scene->GetRootProperty().GetSourceObjectCount();
        for (int i = 0; i < count; ++i) {
            QelObject* member = scene->GetRootProperty().GetSourceObject(i);
            if (!member) continue;
            if (LeftOutFor2011(member)) {
                a.Unsave(member);
            } else if (auto* node = QelCast<QelNode>(member)) {
                HideProperty(node, node->FindProperty("Visibility Inheritance"));
            } else if (QelCast<QelVideo>(member)) {
                HideProperty(member, member->FindProperty("ImageSequence"));
                HideProperty(member, member->FindProperty("ImageSequenceOffset"));
            } else if (auto* light = QelCast<QelLight>(member)) {
                a.LightAreaToPoint(light);
                for (const char* name : kAreaLightProperties) HideProperty(light, light->FindProperty(name));
            }
        }
    }

    if (target <= 201200) {
        a.AddLightCones(scene, true);
        a.DowngradeCharacters(scene);
    }

    // Every version-7 target: a constrained object is written as a destination of the constraint's
    // property, the way the readers of these files expect it.
    a.ReverseConstrainedObjects(scene);
    return false;
}

bool QelNativeWriter7::RestoreScene(QelScene* scene)
{
    (void)scene;
    if (mAdaptation) mAdaptation->Undo();
    return false;
}
