#include "sdk/scene/QelGlobalCameraSettings.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstring>

namespace {

struct ProducerCameraRow {
    const char* name;
    int projection; // 0 perspective, 1 orthogonal
    QelVector4 position;
    QelVector4 up;
};

// In slot order: perspective, front, back, left, right, top, bottom.
constexpr ProducerCameraRow kProducerCameras[] = {
    {"Producer Perspective", 0, {0.0, 75.0, 300.0, 1.0}, {0.0, 1.0, 0.0, 0.0}},
    {"Producer Front", 1, {0.0, 0.0, 10000.0, 1.0}, {0.0, 1.0, 0.0, 0.0}},
    {"Producer Back", 1, {0.0, 0.0, -10000.0, 1.0}, {0.0, 1.0, 0.0, 0.0}},
    {"Producer Left", 1, {-10000.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 0.0}},
    {"Producer Right", 1, {10000.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 0.0}},
    {"Producer Top", 1, {0.0, 10000.0, 0.0, 1.0}, {0.0, 0.0, -1.0, 0.0}},
    {"Producer Bottom", 1, {0.0, -10000.0, 0.0, 1.0}, {0.0, 0.0, -1.0, 0.0}},
};
static_assert(sizeof kProducerCameras / sizeof kProducerCameras[0] == QelGlobalCameraSettings::kProducerCount);

using CameraSettingsSlot = QelGlobalCameraSettings::Producer;

// The order in which names are tested (default camera, copy by name) and in which cameras are
// copied and destroyed.
constexpr CameraSettingsSlot kCameraNameOrder[] = {
    QelGlobalCameraSettings::kPerspective, QelGlobalCameraSettings::kTop,   QelGlobalCameraSettings::kFront,
    QelGlobalCameraSettings::kBack,        QelGlobalCameraSettings::kRight, QelGlobalCameraSettings::kLeft,
    QelGlobalCameraSettings::kBottom,
};
constexpr CameraSettingsSlot kCameraCopyOrder[] = {
    QelGlobalCameraSettings::kPerspective, QelGlobalCameraSettings::kTop,   QelGlobalCameraSettings::kBottom,
    QelGlobalCameraSettings::kFront,       QelGlobalCameraSettings::kBack,  QelGlobalCameraSettings::kRight,
    QelGlobalCameraSettings::kLeft,
};

constexpr const char* kCameraSwitcherName = "Camera Switcher";
constexpr double kProducerFieldOfView = 40.0;
constexpr double kProducerNearPlane = 0.1;
constexpr double kProducerFarPlane = 10000.0;

// Destroys the node that holds the attribute, which takes the attribute with it.
void CameraSettingsDestroyHolder(QelNodeAttribute* attribute)
{
    if (!attribute) return;
    if (QelNode* node = attribute->GetNode(0))
        node->Destroy(false);
    else
        attribute->Destroy(false); // a holder lost by hand: the record still owns the attribute
}

// The producer slot a name selects, tested in the documented order; -1 for any other name.
int CameraSettingsSlotByName(const char* name)
{
    for (CameraSettingsSlot slot : kCameraNameOrder)
        if (std::strcmp(name, kProducerCameras[slot].name) == 0) return slot;
    return -1;
}

void CameraSettingsWrite(QelProperty& property, const QelVector4& value)
{
    const QelDouble3 v(value.x, value.y, value.z);
    property.Set(&v, kQelValueVector, true);
}

} // namespace

QelGlobalCameraSettings::QelGlobalCameraSettings(QelScene* scene) : mScene(scene) { CreateProducerCameras(); }

QelGlobalCameraSettings::~QelGlobalCameraSettings() { DestroyProducerCameras(); }

const char* QelGlobalCameraSettings::GetProducerName(Producer slot)
{
    return slot >= 0 && slot < kProducerCount ? kProducerCameras[slot].name : nullptr;
}

QelCamera* QelGlobalCameraSettings::GetCameraProducer(Producer slot) const
{
    return slot >= 0 && slot < kProducerCount ? mProducers[slot] : nullptr;
}

QelGlobalCameraSettings& QelGlobalCameraSettings::operator=(const QelGlobalCameraSettings& other)
{
    if (this == &other) return *this;
    mDefaultCamera = other.mDefaultCamera;
    mDefaultViewingMode = other.mDefaultViewingMode;
    for (CameraSettingsSlot slot : kCameraCopyOrder)
        if (mProducers[slot] && other.mProducers[slot]) mProducers[slot]->Copy(*other.mProducers[slot]);
    return *this;
}

void QelGlobalCameraSettings::CreateProducerCameras()
{
    QelManager* manager = mScene ? mScene->GetManager() : nullptr;
    for (int slot = 0; slot < kProducerCount; ++slot) {
        QelCamera* camera = QelCamera::Create(manager, "");
        mProducers[slot] = camera;
        if (!camera) continue;
        QelNode* node = QelNode::Create(manager, kProducerCameras[slot].name);
        // A camera without its node could not be renamed by the viewer nor destroyed with it.
        if (!node) {
            camera->Destroy(false);
            mProducers[slot] = nullptr;
            continue;
        }
        node->SetNodeAttribute(camera);
    }
    RestoreDefaultSettings();
}

void QelGlobalCameraSettings::DestroyProducerCameras()
{
    for (CameraSettingsSlot slot : kCameraCopyOrder) {
        QelCamera* camera = mProducers[slot];
        mProducers[slot] = nullptr;
        CameraSettingsDestroyHolder(camera);
    }
    QelCameraSwitcher* switcher = mSwitcher;
    mSwitcher = nullptr;
    CameraSettingsDestroyHolder(switcher);
}

void QelGlobalCameraSettings::RestoreDefaultSettings()
{
    mDefaultCamera = kProducerCameras[kPerspective].name;
    mDefaultViewingMode = 0;
    for (int slot = 0; slot < kProducerCount; ++slot) {
        const ProducerCameraRow& row = kProducerCameras[slot];
        SetupProducerCamera(mProducers[slot], row.projection, row.position, row.up);
    }
}

void QelGlobalCameraSettings::SetupProducerCamera(QelCamera* camera, int projection, const QelVector4& position,
                                                  const QelVector4& up)
{
    if (!camera) return;
    camera->Reset();
    const double fieldOfView = kProducerFieldOfView;
    const double focalLength = camera->ComputeFocalLength(kProducerFieldOfView);
    camera->FieldOfView.Set(&fieldOfView, kQelValueNumber, true);
    camera->FocalLength.Set(&focalLength, kQelValueNumber, true);
    camera->NearPlane.Set(&kProducerNearPlane, kQelValueNumber, true);
    camera->FarPlane.Set(&kProducerFarPlane, kQelValueNumber, true);
    camera->CameraProjectionType.Set(&projection, kQelValueEnum, true);
    CameraSettingsWrite(camera->UpVector, up);
    CameraSettingsWrite(camera->Position, position);
    if (QelNode* node = camera->GetNode(0)) {
        node->SetVisibility(false);
        const bool show = false;
        node->Show.Set(&show, kQelValueBool, true);
        CameraSettingsWrite(node->LclTranslation, position);
    }
}

bool QelGlobalCameraSettings::IsProducerCamera(const QelCamera* camera) const
{
    if (!camera) return false;
    for (const QelCamera* producer : mProducers)
        if (producer == camera) return true;
    return false;
}

bool QelGlobalCameraSettings::IsProducerObject(const QelObject* object) const
{
    if (!object) return false;
    for (const QelCamera* producer : mProducers)
        if (producer == object) return true;
    // Only a node can hold a producer, as one of its attributes. The scene asks for every object
    // that joins it: the node's few attributes are looked at, rather than each producer asked for
    // its node (a connection look-up each).
    const QelNode* node = QelCast<QelNode>(object);
    if (!node) return false;
    const int count = node->GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        const QelNodeAttribute* attribute = node->GetNodeAttributeByIndex(i);
        for (const QelCamera* producer : mProducers)
            if (producer && producer == attribute && producer->GetNode(0) == object) return true;
    }
    return false;
}

void QelGlobalCameraSettings::SetCameraSwitcher(QelCameraSwitcher* switcher)
{
    if (switcher == mSwitcher) return;
    if (mSwitcher) {
        if (QelNode* node = mSwitcher->GetNode(0)) node->Destroy(false);
    }
    mSwitcher = switcher;
}

bool QelGlobalCameraSettings::CopyProducerCamera(const char* name, const QelCamera* camera)
{
    if (!name || !*name || !camera) return false;
    const int slot = CameraSettingsSlotByName(name);
    if (slot < 0 || !mProducers[slot]) return false;
    mProducers[slot]->Copy(*camera);
    return true;
}

bool QelGlobalCameraSettings::SetDefaultCamera(const char* name, QelStatus* status)
{
    if (status) status->Clear();
    if (!name || !*name) {
        if (status) status->SetCode(kQelStatusInvalidParameter);
        return false;
    }
    const bool known = CameraSettingsSlotByName(name) >= 0 || std::strcmp(name, kCameraSwitcherName) == 0 ||
                       (mScene && mScene->FindNodeByName(name, 0));
    if (!known) {
        if (status) status->SetCodeAndMessage(1, "Unable to find specified camera");
        return false;
    }
    mDefaultCamera = name;
    return true;
}
