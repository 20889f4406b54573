#include "sdk/scene/QelCameraManipulator.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulatorSupport.h"
#include "sdk/scene/QelNode.h"

#include <algorithm>
#include <cmath>
#include <new>

QelClassId QelCameraManipulator::ClassId;

namespace {

// ---------------------------------------------------------------------------------------------
// The property table, in declaration order.

enum class CamManipKind : uint8_t { Object, Float, Bool, Number };

struct CamManipPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    CamManipKind kind;
    double value;
    QelProperty QelCameraManipulator::*member;
};

constexpr CamManipPropertyRow kCamManipProperties[] = {
    {"Camera", kQelDataTypeObject, CamManipKind::Object, 0.0, &QelCameraManipulator::Camera},
    {"ViewportWidth", kQelDataTypeFloat, CamManipKind::Float, 0.0, &QelCameraManipulator::ViewportWidth},
    {"ViewportHeight", kQelDataTypeFloat, CamManipKind::Float, 0.0, &QelCameraManipulator::ViewportHeight},
    {"Smooth", kQelDataTypeBool, CamManipKind::Bool, 1.0, &QelCameraManipulator::Smooth},
    {"SmoothSpeed", kQelDataTypeNumber, CamManipKind::Number, 10.0, &QelCameraManipulator::SmoothSpeed},
    {"InvertX", kQelDataTypeBool, CamManipKind::Bool, 0.0, &QelCameraManipulator::InvertX},
    {"InvertY", kQelDataTypeBool, CamManipKind::Bool, 0.0, &QelCameraManipulator::InvertY},
    {"Restore", kQelDataTypeBool, CamManipKind::Bool, 0.0, &QelCameraManipulator::Restore},
};

void CamManipWriteDefault(QelProperty& property, const CamManipPropertyRow& row)
{
    switch (row.kind) {
    case CamManipKind::Object:
        break; // no source object
    case CamManipKind::Float: {
        const float v = float(row.value);
        property.Set(&v, kQelValueFloat, false);
        break;
    }
    case CamManipKind::Bool: {
        const bool v = row.value != 0.0;
        property.Set(&v, kQelValueBool, false);
        break;
    }
    case CamManipKind::Number:
        property.Set(&row.value, kQelValueNumber, false);
        break;
    }
}

QelVector4 CamManipRead(const QelProperty& property, double w)
{
    const QelDouble3 v = property.Get<QelDouble3>();
    return {v.data[0], v.data[1], v.data[2], w};
}

void CamManipWrite(QelProperty& property, const QelVector4& v) { property.Set(QelDouble3(v.x, v.y, v.z)); }

// A node value goes into the channels of its curve node as well: where no curve drives a channel,
// its value is what evaluation gives, and the camera must stay where it was put.
void CamManipWriteNode(QelProperty& property, const QelVector4& v)
{
    if (QelAnimCurveNode* curveNode = QelCameraCurrentCurveNode(property)) {
        const double values[3] = {v.x, v.y, v.z};
        const int count = std::min(curveNode->GetChannelsCount(), 3);
        for (int c = 0; c < count; ++c) {
            const QelProperty channel = curveNode->GetChannel(c);
            if (channel.IsValid() && channel.Get<double>() != values[c]) curveNode->SetChannelValue(c, values[c]);
        }
    }
    CamManipWrite(property, v);
}

bool CamManipAnimated(const QelProperty& property) { return property.GetFlag(kQelPropertyFlagAnimated); }

// A camera that animation drives would be fought over by the manipulator and the evaluator.
bool CamManipIsAnimated(QelCamera* camera)
{
    if (CamManipAnimated(camera->Roll)) return true;
    for (const QelNode* node = camera->GetNode(0); node; node = node->GetParent()) {
        if (CamManipAnimated(node->LclTranslation) || CamManipAnimated(node->LclRotation) ||
            CamManipAnimated(node->LclScaling))
            return true;
    }
    return false;
}

QelAffineMatrix CamManipEulerXYZ(const QelVector4& angles)
{
    QelAffineMatrix m;
    m.SetEulerXYZ(angles);
    return m;
}

// p - i, normalised; the fallback when it is zero within 1e-6.
QelVector4 CamManipDirection(const QelVector4& p, const QelVector4& i, const QelVector4& fallback)
{
    QelVector4 d = p - i;
    if (d == QelVector4()) return fallback;
    d.Normalize();
    return d;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// The camera as the manipulator sees it

QelCameraManipulatorView::QelCameraManipulatorView(QelCamera* cam) : camera(cam)
{
    if (!camera) return;
    node = camera->GetNode(0);
    if (!node) return;
    targetNode = node->GetTarget();
    upNode = node->GetTargetUp();
}

bool QelCameraManipulatorView::IsOrthogonal() const
{
    return camera && camera->CameraProjectionType.Get<int>() == kQelCameraOrthogonal;
}

double QelCameraManipulatorView::GetZoom() const { return camera ? camera->OrthoZoom.Get<double>() : 0.0; }

void QelCameraManipulatorView::SetZoom(double zoom) const
{
    if (camera) camera->OrthoZoom.Set(zoom);
}

QelVector4 QelCameraManipulatorView::GetPosition() const
{
    if (node) return CamManipRead(node->LclTranslation, 1.0);
    return camera ? CamManipRead(camera->Position, 1.0) : QelVector4();
}

void QelCameraManipulatorView::SetPosition(const QelVector4& position) const
{
    if (node)
        CamManipWriteNode(node->LclTranslation, position);
    else if (camera)
        CamManipWrite(camera->Position, position);
}

QelVector4 QelCameraManipulatorView::GetRotation() const
{
    return node ? CamManipRead(node->LclRotation, 0.0) : QelVector4();
}

void QelCameraManipulatorView::SetRotation(const QelVector4& rotation) const
{
    if (node) CamManipWriteNode(node->LclRotation, rotation);
}

QelVector4 QelCameraManipulatorView::GetInterest() const
{
    if (targetNode) return CamManipRead(targetNode->LclTranslation, 1.0);
    return camera ? CamManipRead(camera->InterestPosition, 1.0) : QelVector4();
}

void QelCameraManipulatorView::SetInterest(const QelVector4& interest) const
{
    if (targetNode)
        CamManipWriteNode(targetNode->LclTranslation, interest);
    else if (camera)
        CamManipWrite(camera->InterestPosition, interest);
}

QelVector4 QelCameraManipulatorView::GetUpPosition() const
{
    return upNode ? CamManipRead(upNode->LclTranslation, 1.0) : QelVector4();
}

void QelCameraManipulatorView::SetUpPosition(const QelVector4& position) const
{
    if (upNode) CamManipWriteNode(upNode->LclTranslation, position);
}

QelVector4 QelCameraManipulatorView::GetUpVector() const
{
    return camera ? CamManipRead(camera->UpVector, 0.0) : QelVector4(0.0, 1.0, 0.0, 0.0);
}

void QelCameraManipulatorView::HoldDrivenValues() const
{
    if (!camera) return;
    QelProperty driven[] = {node ? node->LclTranslation : camera->Position,
                            node ? node->LclRotation : QelProperty(),
                            targetNode ? targetNode->LclTranslation : camera->InterestPosition,
                            upNode ? upNode->LclTranslation : QelProperty(), camera->OrthoZoom};
    for (QelProperty& property : driven) {
        if (!property.IsValid()) continue;
        if (property.GetValueInheritType() != 0) property.SetInheritType(0);
        QelCameraCurrentCurveNode(property);
    }
}

QelAffineMatrix QelCameraManipulatorView::GetOrientation() const
{
    QelAffineMatrix orientation = CamManipEulerXYZ(GetRotation());
    if (node) orientation *= CamManipEulerXYZ(CamManipRead(node->PostRotation, 0.0));
    return orientation;
}

void QelCameraManipulatorView::SetOrientation(const QelAffineMatrix& orientation) const
{
    if (!node) return;
    QelAffineMatrix rotation = orientation;
    rotation *= CamManipEulerXYZ(CamManipRead(node->PostRotation, 0.0)).Inverse();
    SetRotation(rotation.GetEulerXYZ());
}

double QelCameraManipulatorLookAt(const QelVector4& position, const QelVector4& interest, const QelVector4& upVector,
                                  QelAffineMatrix& result)
{
    QelVector4 back = position - interest;
    const double distance = back.Length();
    back = CamManipDirection(position, interest, QelVector4(1.0, 0.0, 0.0, 0.0));
    const QelVector4 up = upVector == QelVector4() ? QelVector4(0.0, 1.0, 0.0, 0.0) : upVector;
    QelVector4 side = back.CrossProduct(up);
    side.Normalize();
    QelVector4 trueUp = side.CrossProduct(back);
    trueUp.Normalize();
    result.SetIdentity();
    result.SetRow(0, QelVector4(back.x, back.y, back.z, 0.0));
    result.SetRow(1, QelVector4(trueUp.x, trueUp.y, trueUp.z, 0.0));
    result.SetRow(2, QelVector4(side.x, side.y, side.z, 0.0));
    return distance;
}

// -------------------------------------------------------------------------------------------------
// Creation and life

QelCameraManipulator::QelCameraManipulator(QelManager* manager, const char* name) : QelObject(manager, name) {}

QelCameraManipulator::~QelCameraManipulator() = default;

QelCameraManipulator* QelCameraManipulator::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCameraManipulator*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCameraManipulator* QelCameraManipulator::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCameraManipulator*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCameraManipulator::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCameraManipulator));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCameraManipulator(manager, name), source);
}

void QelCameraManipulator::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    SetObjectFlags(kQelObjectFlagSavable, false);
    Reset();
}

void QelCameraManipulator::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    for (const CamManipPropertyRow& row : kCamManipProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) CamManipWriteDefault(property, row);
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
}

void QelCameraManipulator::Destruct(bool recursive)
{
    // In a bulk teardown the camera may already be gone.
    if (!IsBulkTeardown() && Restore.Get<bool>()) RestoreCamera(GetCamera());
    mDestructing = true;
    QelObject::Destruct(recursive);
}

QelCamera* QelCameraManipulator::GetCamera() const
{
    return static_cast<QelCamera*>(Camera.GetSourceObject(QelCamera::ClassId, 0));
}

// -------------------------------------------------------------------------------------------------
// Camera changes

bool QelCameraManipulator::ConnectNotify(const QelConnectEvent& event)
{
    const bool onCamera = !mDestructing && event.destination && *event.destination == Camera;
    if (onCamera) {
        switch (event.kind) {
        case kQelConnectRequest: {
            QelObject* owner = event.source ? event.source->GetOwner() : nullptr;
            const bool isCamera = owner && owner->GetClassId().Is(QelCamera::ClassId);
            if (isCamera && CamManipIsAnimated(static_cast<QelCamera*>(owner))) return false;
            break;
        }
        // The connection is the property's value: a change of it is a write of "Camera".
        case kQelConnectBegin:
        case kQelDisconnectBegin:
            Camera.NotifySetRequest();
            break;
        case kQelConnectEnd:
        case kQelDisconnectEnd:
            Camera.NotifyValueSet();
            break;
        default:
            break;
        }
    }
    return QelObject::ConnectNotify(event);
}

bool QelCameraManipulator::PropertyNotify(QelPropertyNotifyType type, QelProperty& property)
{
    if (property == Camera) {
        if (type == kQelPropertyNotifySetRequest) {
            if (Restore.Get<bool>()) RestoreCamera(GetCamera());
        } else if (type == kQelPropertyNotifySet && GetCamera() != mHandledCamera) {
            QelCamera* camera = GetCamera();
            mHandledCamera = camera;
            // Allocation belongs here, not in the per-frame update.
            QelCameraManipulatorView(camera).HoldDrivenValues();
            SaveCamera(camera);
            AlignCameraToInterest();
            Reset();
        }
    }
    return QelObject::PropertyNotify(type, property);
}

void QelCameraManipulator::SaveCamera(QelCamera* camera)
{
    if (!camera) return;
    const QelCameraManipulatorView view(camera);
    mSavedPosition = view.GetPosition();
    mSavedRotation = view.GetRotation();
    mSavedInterest = view.GetInterest();
}

void QelCameraManipulator::RestoreCamera(QelCamera* camera)
{
    if (!camera) return;
    const QelCameraManipulatorView view(camera);
    view.SetPosition(mSavedPosition);
    view.SetRotation(mSavedRotation);
    view.SetInterest(mSavedInterest);
}

void QelCameraManipulator::Reset()
{
    const QelCameraManipulatorView view(GetCamera());
    mOperation = kQelManipulateNone;
    mStartX = mStartY = mStartZ = 0.0f;
    mLastX = mLastY = mLastZ = 0.0f;
    mStartPosition = mSideAxis = mUpAxis = mBackAxis = QelVector4();
    mUpsideDown = false;
    mTargetZoom = view.GetZoom();
    mTargetPosition = view.GetPosition();
    mTargetInterest = view.GetInterest();
    mTargetUpPosition = view.GetUpPosition();
    mTargetOrientation = view.GetOrientation();
}

void QelCameraManipulator::AlignCameraToInterest()
{
    const QelCameraManipulatorView view(GetCamera());
    if (!view.camera) return;
    QelAffineMatrix lookAt;
    QelCameraManipulatorLookAt(view.GetPosition(), view.GetInterest(), view.GetUpVector(), lookAt);
    view.SetOrientation(lookAt);
}

// -------------------------------------------------------------------------------------------------
// Pointer input

void QelCameraManipulator::BeginOperation(int operation, float x, float y)
{
    mOperation = kQelManipulateNone;
    const QelCameraManipulatorView view(GetCamera());
    if (!view.camera) return;
    mOperation = operation;
    mStartX = mLastX = x;
    mStartY = mLastY = y;
    mStartZ = mLastZ = 0.0f;
    mStartPosition = mTargetPosition;
    mSideAxis = mTargetOrientation.GetRow(2);
    mUpAxis = mTargetOrientation.GetRow(1);
    mBackAxis = mTargetOrientation.GetRow(0);
    if (operation != kQelManipulateOrbit) return;
    if (view.IsOrthogonal()) {
        mOperation = kQelManipulatePanAndDolly;
    } else {
        mUpsideDown = mUpAxis.DotProduct(QelVector4(0.0, 1.0, 0.0, 0.0)) < 0.0;
        mUpAxis = view.GetUpVector();
    }
}

QelVector4 QelCameraManipulator::LimitDolly(const QelVector4& candidate) const
{
    QelVector4 fromStart = mTargetInterest - mStartPosition;
    const QelVector4 fromCandidate = mTargetInterest - candidate;
    if (fromCandidate.Length() >= 1.0 && fromStart.DotProduct(fromCandidate) >= 0.0) return candidate;
    fromStart.Normalize();
    return mTargetInterest - fromStart;
}

void QelCameraManipulator::Move(float x, float y, float z)
{
    const QelCameraManipulatorView view(GetCamera());
    if (!view.camera || mOperation == kQelManipulateNone) return;
    double dx = double(x) - double(mLastX);
    double dy = double(y) - double(mLastY);
    const double dz = double(z) - double(mLastZ);
    if (std::fabs(dx) <= kQelTolerance && std::fabs(dy) <= kQelTolerance && std::fabs(dz) <= kQelTolerance) return;
    if (InvertX.Get<bool>()) dx = -dx;
    if (InvertY.Get<bool>()) dy = -dy;

    const bool orthogonal = view.IsOrthogonal();
    QelVector4 side = mSideAxis, up = mUpAxis, back = mBackAxis;
    if (mOperation != kQelManipulateOrbit) {
        const double distance = (mTargetInterest - mTargetPosition).Length();
        back *= std::clamp(distance / 1000.0, 0.01, 1000.0);
        // Without a viewport size the motion stays one unit per pixel rather than becoming infinite.
        const double width = ViewportWidth.Get<double>();
        if (!orthogonal && width > 0.0) {
            side *= distance / width;
            up *= distance / width;
        }
    }

    switch (mOperation) {
    case kQelManipulateOrbit: {
        if (!mUpsideDown) dx = -dx;
        const QelQuaternion pitch(mTargetOrientation.GetRow(2), dy / 3.0);
        const QelQuaternion yaw(up, dx / 3.0);
        QelAffineMatrix rotation;
        rotation.SetQuaternionRotation(yaw * pitch);
        mTargetPosition = mTargetInterest + rotation.TransformPoint(mTargetPosition - mTargetInterest);
        if (view.upNode)
            mTargetUpPosition = mTargetInterest + rotation.TransformPoint(mTargetUpPosition - mTargetInterest);
        mTargetOrientation = rotation * mTargetOrientation;
        break;
    }
    case kQelManipulateDolly:
        if (orthogonal) {
            mTargetZoom = std::max(mTargetZoom + (dy - dx) * mTargetZoom / 1000.0, 0.001);
        } else {
            const QelVector4 candidate = LimitDolly(mTargetPosition + back * (dy - dx));
            if (!QelCameraManipulatorNear(candidate, mTargetPosition, kQelTolerance)) {
                if (view.upNode) mTargetUpPosition += candidate - mTargetPosition;
                mTargetPosition = candidate;
            }
        }
        break;
    case kQelManipulatePan: {
        QelVector4 shift = side * dx + up * dy;
        if (orthogonal) shift *= mTargetZoom;
        mTargetPosition += shift;
        mTargetInterest += shift;
        if (view.upNode) mTargetUpPosition += shift;
        break;
    }
    case kQelManipulatePanAndDolly: {
        QelVector4 shift = side * dx + up * dy;
        QelVector4 travel = back * -dz;
        if (orthogonal) {
            mTargetZoom = std::max(mTargetZoom - mTargetZoom / 1000.0 * dz, 0.001);
            shift *= mTargetZoom;
            travel = QelVector4();
        } else {
            const QelVector4 candidate = LimitDolly(mTargetPosition + travel);
            travel = QelCameraManipulatorNear(candidate, mTargetPosition, kQelTolerance) ? QelVector4()
                                                                                      : candidate - mTargetPosition;
        }
        mTargetPosition += shift + travel;
        mTargetInterest += shift;
        if (view.upNode) mTargetUpPosition += shift + travel;
        break;
    }
    default:
        break;
    }
    mLastX = x;
    mLastY = y;
    mLastZ = z;
}

void QelCameraManipulator::Operate(int operation, float dx, float dy, float dz)
{
    BeginOperation(operation, 0.0f, 0.0f);
    Move(dx, dy, dz);
    EndOperation();
}

// -------------------------------------------------------------------------------------------------
// The camera follows its targets

void QelCameraManipulator::Update(const QelTime& elapsed)
{
    const QelCameraManipulatorView view(GetCamera());
    if (!view.camera) return;
    const bool orthogonal = view.IsOrthogonal();
    QelVector4 eye = view.GetPosition();
    QelVector4 interest = view.GetInterest();
    double zoom = view.GetZoom();
    mTargetPosition.w = 1.0;
    mTargetInterest.w = 1.0;
    if (eye == mTargetPosition && interest == mTargetInterest && std::fabs(zoom - mTargetZoom) <= kQelTolerance)
        return;

    QelAffineMatrix orientation = view.GetOrientation();
    QelVector4 up = view.GetUpPosition();
    const bool snap = !Smooth.Get<bool>() || elapsed.Get() == 0 ||
                      (QelCameraManipulatorNear(eye, mTargetPosition, 0.01) &&
                       QelCameraManipulatorNear(interest, mTargetInterest, 0.01) &&
                       std::fabs(zoom - mTargetZoom) <= 1e-5);
    if (snap) {
        orientation = mTargetOrientation;
        eye = mTargetPosition;
        interest = mTargetInterest;
        if (view.upNode) up = mTargetUpPosition;
        if (orthogonal) zoom = mTargetZoom;
    } else {
        const double t = std::min(std::fabs(elapsed.GetSeconds() * SmoothSpeed.Get<double>()), 1.0);
        const QelVector4 current = eye - interest;
        const QelVector4 wanted = mTargetPosition - mTargetInterest;
        if (current.CrossProduct(wanted) != QelVector4()) {
            // Turn about the interest, then close the distance, then follow the interest.
            const QelAffineMatrix next = orientation.Slerp(mTargetOrientation, t);
            const QelAffineMatrix turn = next * orientation.Inverse();
            orientation = next;
            eye = interest + turn.TransformPoint(current);
            if (view.upNode) up = interest + turn.TransformPoint(up - interest);
            const double gap = current.Length() - wanted.Length();
            if (std::fabs(gap) > kQelTolerance) {
                const QelVector4 step = CamManipDirection(interest, eye, QelVector4()) * gap * t;
                eye += step;
                if (view.upNode) up += step;
            }
            if (!QelCameraManipulatorNear(interest, mTargetInterest, kQelTolerance)) {
                const QelVector4 step = (mTargetInterest - interest) * t;
                eye += step;
                if (view.upNode) up += step;
            }
        } else {
            eye += (mTargetPosition - eye) * t;
            if (view.upNode) up += (mTargetUpPosition - up) * t;
        }
        interest += (mTargetInterest - interest) * t;
        if (orthogonal) zoom += (mTargetZoom - zoom) * t;
    }

    view.SetOrientation(orientation);
    view.SetPosition(eye);
    view.SetInterest(interest);
    if (view.upNode) view.SetUpPosition(up);
    if (orthogonal) view.SetZoom(zoom);
}
