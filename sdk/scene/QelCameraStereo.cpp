#include "sdk/scene/QelCameraStereo.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelNode.h"

#include <cmath>
#include <new>

QelClassId QelCameraStereo::ClassId;

namespace {

enum class CameraStereoKind : uint8_t { Enum, Number, Object, String };

struct CameraStereoRow {
    const char* name;
    QelStandardDataType dataType;
    CameraStereoKind kind;
    bool animatable;
    QelProperty QelCameraStereo::*member;
};

// Creation order, which is also member order.
constexpr CameraStereoRow kCameraStereoProperties[] = {
    {"Stereo", kQelDataTypeEnum, CameraStereoKind::Enum, false, &QelCameraStereo::Stereo},
    {"InteraxialSeparation", kQelDataTypeNumber, CameraStereoKind::Number, true,
     &QelCameraStereo::InteraxialSeparation},
    {"ZeroParallax", kQelDataTypeNumber, CameraStereoKind::Number, true, &QelCameraStereo::ZeroParallax},
    {"ToeInAdjust", kQelDataTypeNumber, CameraStereoKind::Number, true, &QelCameraStereo::ToeInAdjust},
    {"FilmOffsetRightCam", kQelDataTypeNumber, CameraStereoKind::Number, true, &QelCameraStereo::FilmOffsetRightCam},
    {"FilmOffsetLeftCam", kQelDataTypeNumber, CameraStereoKind::Number, true, &QelCameraStereo::FilmOffsetLeftCam},
    {"RightCamera", kQelDataTypeObject, CameraStereoKind::Object, false, &QelCameraStereo::RightCamera},
    {"LeftCamera", kQelDataTypeObject, CameraStereoKind::Object, false, &QelCameraStereo::LeftCamera},
    {"PrecompFileName", kQelDataTypeZString, CameraStereoKind::String, false, &QelCameraStereo::PrecompFileName},
    {"RelativePrecompFileName", kQelDataTypeZString, CameraStereoKind::String, false,
     &QelCameraStereo::RelativePrecompFileName},
};
static_assert(sizeof kCameraStereoProperties / sizeof kCameraStereoProperties[0] == kQelCameraStereoPropertyCount);

constexpr const char* kCameraStereoModes[] = {"None", "Converged", "Off-axis", "Parallel"};

// The eye properties that follow the rig, in connection order.
constexpr QelProperty QelCamera::*kCameraStereoLinked[] = {
    &QelCamera::FocalLength, &QelCamera::FarPlane,  &QelCamera::NearPlane,
    &QelCamera::FilmWidth,   &QelCamera::FilmHeight, &QelCamera::FilmSqueezeRatio,
};

constexpr double kCameraStereoDegPerRad = 57.29577951308232;
// Twice the millimetres in an inch: the focal length is in millimetres, the offsets in inches.
constexpr double kCameraStereoTwoInchesMm = 50.8;
constexpr double kCameraStereoLeft = -1.0;
constexpr double kCameraStereoRight = 1.0;

void CameraStereoWriteDefault(QelProperty& property, CameraStereoKind kind)
{
    switch (kind) {
    case CameraStereoKind::Enum: {
        const int none = kQelCameraStereoNone;
        property.Set(&none, kQelValueEnum, false);
        break;
    }
    case CameraStereoKind::Number: {
        const double zero = 0.0;
        property.Set(&zero, kQelValueNumber, false);
        break;
    }
    case CameraStereoKind::Object:
        if (property.NotifySetRequest()) property.DisconnectAllSourceObjects();
        break;
    case CameraStereoKind::String: {
        const QelString empty;
        property.Set(&empty, kQelValueString, false);
        break;
    }
    }
}

// A zero zero-parallax distance leaves the quotients without a finite value; such a term adds
// nothing rather than filling matrices and offsets with NaN or infinity.
double CameraStereoFinite(double v) { return std::isfinite(v) ? v : 0.0; }

} // namespace

QelCameraStereo::~QelCameraStereo()
{
    for (const CameraStereoRow& row : kCameraStereoProperties) this->*row.member = QelProperty();
}

QelCameraStereo* QelCameraStereo::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCameraStereo*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCameraStereo* QelCameraStereo::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCameraStereo*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCameraStereo::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCameraStereo));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCameraStereo(manager, name), source);
}

void QelCameraStereo::ConstructProperties(bool first)
{
    QelCamera::ConstructProperties(first);
    for (const CameraStereoRow& row : kCameraStereoProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            property.ModifyFlag(kQelPropertyFlagAnimatable, row.animatable);
            CameraStereoWriteDefault(property, row.kind);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        if (row.kind == CameraStereoKind::Enum) {
            // Later constructions find the texts in the class template, and AddEnumValue refuses them.
            for (const char* text : kCameraStereoModes) property.AddEnumValue(text);
        }
        this->*row.member = property;
    }
}

QelStringList QelCameraStereo::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("CameraStereo");
    return flags;
}

void QelCameraStereo::Reset() { ResetPropertiesToDefault(); }

// -------------------------------------------------------------------------------------------------
// Eye cameras

bool QelCameraStereo::SetEye(QelProperty& property, QelObject* camera)
{
    if (!property.NotifySetRequest()) return true;
    property.DisconnectAllSourceObjects();
    if (camera && property.ConnectSourceObject(camera, 0)) {
        property.SetInheritType(0);
        property.NotifyValueSet();
    }
    return true;
}

QelCamera* QelCameraStereo::GetEye(const QelProperty& property) const
{
    if (!property.NotifyGetRequest()) return nullptr;
    QelObject* source = property.GetSourceObject(0);
    // The cast needs a camera object, so the object's own class decides.
    return source && source->GetClassId().Is(QelCamera::ClassId) ? static_cast<QelCamera*>(source) : nullptr;
}

bool QelCameraStereo::SetLeftCamera(QelObject* camera) { return SetEye(LeftCamera, camera); }
bool QelCameraStereo::SetRightCamera(QelObject* camera) { return SetEye(RightCamera, camera); }
QelCamera* QelCameraStereo::GetLeftCamera() const { return GetEye(LeftCamera); }
QelCamera* QelCameraStereo::GetRightCamera() const { return GetEye(RightCamera); }

bool QelCameraStereo::ConnectProperties()
{
    QelCamera* left = GetLeftCamera();
    QelCamera* right = GetRightCamera();
    if (!left || !right) return false;
    for (QelCamera* eye : {left, right})
        for (QelProperty QelCamera::*member : kCameraStereoLinked) (eye->*member).ConnectSourceProperty(this->*member);
    return true;
}

// -------------------------------------------------------------------------------------------------
// Eye placement

QelAffineMatrix QelCameraStereo::EyeLocalMatrix(double side) const
{
    QelVector4 translation(0.0, 0.0, 0.0, 1.0);
    QelVector4 rotation(0.0, 0.0, 0.0, 1.0);
    const int mode = Stereo.Get<int>();
    const double separation = InteraxialSeparation.Get<double>();
    const double toeIn = ToeInAdjust.Get<double>();
    if (mode != kQelCameraStereoNone) translation.x = side * separation * 0.5;
    if (mode == kQelCameraStereoOffAxis) {
        rotation.y = side * toeIn;
    } else if (mode == kQelCameraStereoConverged) {
        const double converge =
            CameraStereoFinite(std::atan(separation / (ZeroParallax.Get<double>() * 2.0)) * kCameraStereoDegPerRad);
        rotation.y = side * (converge + toeIn);
    }
    return QelAffineMatrix(translation, rotation, QelVector4(1.0, 1.0, 1.0, 1.0));
}

QelAffineMatrix QelCameraStereo::EyeGlobalMatrix(double side) const
{
    QelNode* node = GetNode(0);
    if (!node) return QelAffineMatrix();
    return node->EvaluateGlobalTransform(QelTime(0), 0, false, false) * EyeLocalMatrix(side);
}

QelAffineMatrix QelCameraStereo::GetLeftCameraLocalMatrix() const { return EyeLocalMatrix(kCameraStereoLeft); }
QelAffineMatrix QelCameraStereo::GetRightCameraLocalMatrix() const { return EyeLocalMatrix(kCameraStereoRight); }
QelAffineMatrix QelCameraStereo::GetLeftCameraGlobalMatrix() const { return EyeGlobalMatrix(kCameraStereoLeft); }
QelAffineMatrix QelCameraStereo::GetRightCameraGlobalMatrix() const { return EyeGlobalMatrix(kCameraStereoRight); }

double QelCameraStereo::ComputeLeftFilmOffsetX() const
{
    const QelCamera* eye = GetLeftCamera();
    if (!eye) return 0.0;
    switch (Stereo.Get<int>()) {
    case kQelCameraStereoNone:
    case kQelCameraStereoParallel: return 0.0;
    case kQelCameraStereoConverged: return FilmOffsetLeftCam.Get<double>();
    case kQelCameraStereoOffAxis:
        return CameraStereoFinite(FocalLength.Get<double>() * InteraxialSeparation.Get<double>() /
                                  (ZeroParallax.Get<double>() * kCameraStereoTwoInchesMm)) +
               FilmOffsetLeftCam.Get<double>();
    default: return eye->FilmOffsetX.Get<double>();
    }
}

double QelCameraStereo::ComputeRightFilmOffsetX() const
{
    const QelCamera* eye = GetRightCamera();
    if (!eye) return 0.0;
    switch (Stereo.Get<int>()) {
    case kQelCameraStereoNone:
    case kQelCameraStereoParallel: return 0.0;
    case kQelCameraStereoConverged: return FilmOffsetRightCam.Get<double>();
    case kQelCameraStereoOffAxis:
        return FilmOffsetRightCam.Get<double>() -
               CameraStereoFinite(FocalLength.Get<double>() * InteraxialSeparation.Get<double>() /
                                  (ZeroParallax.Get<double>() * kCameraStereoTwoInchesMm));
    default: return eye->FilmOffsetX.Get<double>();
    }
}
