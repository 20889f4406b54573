#include "sdk/scene/QelCamera.h"

#include "sdk/animation/QelAnimEvalState.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPropertyRowIds.h"
#include "sdk/object/QelStringList.h"
#include "sdk/object/QelValueHolder.h"
#include "sdk/scene/QelCameraManipulatorSupport.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cmath>
#include <new>

QelClassId QelCamera::ClassId;

namespace {

// ---------------------------------------------------------------------------------------------
// The property table, in creation order (not member order).

enum class CameraKind : uint8_t { Bool, Integer, Enum, Number, Vector, Object };
// Defaults computed from rows created before them.
enum class CameraDefault : uint8_t { Plain, FilmAspect, FocalLength };

constexpr const char* kCameraAspectModes[] = {"Window Size", "Fixed Ratio", "Fixed Resolution", "Fixed Width",
                                              "Fixed Height"};
constexpr const char* kCameraFilmFormats[] = {"Aperture Format",    "16mm Theatrical",     "Super 16mm",
                                              "35mm Academy",       "35mm TV Projection",  "35mm Full Aperture",
                                              "35mm 185 Projection", "35mm Anamorphic",    "70mm Projection",
                                              "VistaVision",        "DynaVision",          "IMax"};
constexpr const char* kCameraFilmRollOrders[] = {"Rotate-Translate", "Translate-Rotate"};
constexpr const char* kCameraApertureModes[] = {"Horizontal And Vertical", "Horizontal", "Vertical", "Focal Length"};
constexpr const char* kCameraGateFits[] = {"No Fit",    "Vertical Fit", "Horizontal Fit",
                                           "Fill Fit",  "Overscan Fit", "Stretch Fit"};
constexpr const char* kCameraFormats[] = {"Custom Format", "D1 NTSC",   "NTSC",      "PAL",       "D1 PAL",     "HD",
                                          "640 x 480",     "320 x 200", "320 x 240", "128 x 128", "Full Screen"};
constexpr const char* kCameraPlaneModes[] = {"Disabled", "Always", "When Media"};
constexpr const char* kCameraDistanceModes[] = {"Relative To Interest", "Absolute From Camera"};
constexpr const char* kCameraSafeAreaStyles[] = {"Round", "Square"};
constexpr const char* kCameraProjectionTypes[] = {"Perspective", "Orthogonal"};
constexpr const char* kCameraFocusSources[] = {"Camera Interest", "Specific Distance"};
constexpr const char* kCameraSamplingTypes[] = {"Uniform", "Stochastic"};

struct CameraPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    CameraKind kind;
    double value[3]; // Bool/Integer/Enum/Number use value[0]
    bool animatable;
    const char* const* enumTexts;
    int enumCount;
    bool hasLimits;
    double minimum, maximum;
    CameraDefault computed;
    QelProperty QelCamera::*member;
};

using CameraMember = QelProperty QelCamera::*;

constexpr CameraPropertyRow CamRow(const char* name, QelStandardDataType type, CameraKind kind, double v,
                                   bool animatable, CameraMember member)
{
    return {name, type, kind, {v, 0.0, 0.0}, animatable, nullptr, 0, false, 0.0, 0.0, CameraDefault::Plain, member};
}
constexpr CameraPropertyRow CamNum(const char* name, double v, CameraMember member, bool animatable = false)
{
    return CamRow(name, kQelDataTypeNumber, CameraKind::Number, v, animatable, member);
}
constexpr CameraPropertyRow CamAnim(const char* name, double v, CameraMember member)
{
    return CamNum(name, v, member, true);
}
constexpr CameraPropertyRow CamBool(const char* name, bool v, CameraMember member)
{
    return CamRow(name, kQelDataTypeBool, CameraKind::Bool, v ? 1.0 : 0.0, false, member);
}
constexpr CameraPropertyRow CamVec(const char* name, QelStandardDataType type, double x, double y, double z,
                                   bool animatable, CameraMember member)
{
    return {name, type, CameraKind::Vector, {x, y, z}, animatable, nullptr, 0, false, 0.0, 0.0, CameraDefault::Plain,
            member};
}
template <int N>
constexpr CameraPropertyRow CamEnum(const char* name, int v, const char* const (&texts)[N], CameraMember member)
{
    return {name, kQelDataTypeEnum, CameraKind::Enum, {double(v), 0.0, 0.0}, false, texts, N, false, 0.0, 0.0,
            CameraDefault::Plain, member};
}
constexpr CameraPropertyRow CamLimited(CameraPropertyRow row, double minimum, double maximum)
{
    row.hasLimits = true;
    row.minimum = minimum;
    row.maximum = maximum;
    return row;
}
constexpr CameraPropertyRow CamComputed(CameraPropertyRow row, CameraDefault computed)
{
    row.computed = computed;
    return row;
}

constexpr double kCameraFovLow = 1.0;
constexpr double kCameraFovHigh = 179.0;
constexpr double kCameraPlaneLow = 0.001;
constexpr double kCameraPlaneHigh = 600000.0;
constexpr double kCameraDefaultAngle = 40.0;

constexpr CameraPropertyRow kCameraProperties[] = {
    CamVec("Position", kQelDataTypeVector, 0.0, 0.0, 0.0, true, &QelCamera::Position),
    CamVec("UpVector", kQelDataTypeVector, 0.0, 1.0, 0.0, true, &QelCamera::UpVector),
    CamVec("InterestPosition", kQelDataTypeVector, 0.0, 0.0, 0.0, true, &QelCamera::InterestPosition),
    CamRow("Roll", kQelDataTypeRoll, CameraKind::Number, 0.0, true, &QelCamera::Roll),
    CamRow("OpticalCenterX", kQelDataTypeOpticalCenterX, CameraKind::Number, 0.0, true, &QelCamera::OpticalCenterX),
    CamRow("OpticalCenterY", kQelDataTypeOpticalCenterY, CameraKind::Number, 0.0, true, &QelCamera::OpticalCenterY),
    CamVec("BackgroundColor", kQelDataTypeColor, 0.63, 0.63, 0.63, true, &QelCamera::BackgroundColor),
    CamAnim("TurnTable", 0.0, &QelCamera::TurnTable),
    CamBool("DisplayTurnTableIcon", false, &QelCamera::DisplayTurnTableIcon),
    CamBool("UseMotionBlur", false, &QelCamera::UseMotionBlur),
    CamBool("UseRealTimeMotionBlur", true, &QelCamera::UseRealTimeMotionBlur),
    CamAnim("Motion Blur Intensity", 1.0, &QelCamera::MotionBlurIntensity),
    CamEnum("AspectRatioMode", 0, kCameraAspectModes, &QelCamera::AspectRatioMode),
    CamNum("AspectWidth", 320.0, &QelCamera::AspectWidth),
    CamNum("AspectHeight", 200.0, &QelCamera::AspectHeight),
    CamLimited(CamNum("PixelAspectRatio", 1.0, &QelCamera::PixelAspectRatio), 0.05, 20.0),
    CamAnim("FilmOffsetX", 0.0, &QelCamera::FilmOffsetX),
    CamAnim("FilmOffsetY", 0.0, &QelCamera::FilmOffsetY),
    CamNum("FilmWidth", 0.816, &QelCamera::FilmWidth),
    CamNum("FilmHeight", 0.612, &QelCamera::FilmHeight),
    CamComputed(CamNum("FilmAspectRatio", 0.0, &QelCamera::FilmAspectRatio), CameraDefault::FilmAspect),
    CamNum("FilmSqueezeRatio", 1.0, &QelCamera::FilmSqueezeRatio),
    CamEnum("FilmFormatIndex", 0, kCameraFilmFormats, &QelCamera::FilmFormatIndex),
    CamAnim("PreScale", 1.0, &QelCamera::PreScale),
    CamAnim("FilmTranslateX", 0.0, &QelCamera::FilmTranslateX),
    CamAnim("FilmTranslateY", 0.0, &QelCamera::FilmTranslateY),
    CamAnim("FilmRollPivotX", 0.0, &QelCamera::FilmRollPivotX),
    CamAnim("FilmRollPivotY", 0.0, &QelCamera::FilmRollPivotY),
    CamAnim("FilmRollValue", 0.0, &QelCamera::FilmRollValue),
    CamEnum("FilmRollOrder", 0, kCameraFilmRollOrders, &QelCamera::FilmRollOrder),
    CamEnum("ApertureMode", kQelCameraVertical, kCameraApertureModes, &QelCamera::ApertureMode),
    CamEnum("GateFit", 0, kCameraGateFits, &QelCamera::GateFit),
    CamLimited(CamRow("FieldOfView", kQelDataTypeFieldOfView, CameraKind::Number, kCameraDefaultAngle, true,
                      &QelCamera::FieldOfView),
               kCameraFovLow, kCameraFovHigh),
    CamLimited(CamRow("FieldOfViewX", kQelDataTypeFieldOfViewX, CameraKind::Number, 1.0, true,
                      &QelCamera::FieldOfViewX),
               kCameraFovLow, kCameraFovHigh),
    CamLimited(CamRow("FieldOfViewY", kQelDataTypeFieldOfViewY, CameraKind::Number, 1.0, true,
                      &QelCamera::FieldOfViewY),
               kCameraFovLow, kCameraFovHigh),
    CamComputed(CamAnim("FocalLength", 0.0, &QelCamera::FocalLength), CameraDefault::FocalLength),
    CamEnum("CameraFormat", 0, kCameraFormats, &QelCamera::CameraFormat),
    CamBool("UseFrameColor", false, &QelCamera::UseFrameColor),
    CamVec("FrameColor", kQelDataTypeColor, 0.3, 0.3, 0.3, false, &QelCamera::FrameColor),
    CamBool("ShowName", true, &QelCamera::ShowName),
    CamBool("ShowInfoOnMoving", true, &QelCamera::ShowInfoOnMoving),
    CamBool("ShowGrid", true, &QelCamera::ShowGrid),
    CamBool("ShowOpticalCenter", false, &QelCamera::ShowOpticalCenter),
    CamBool("ShowAzimut", true, &QelCamera::ShowAzimut),
    CamBool("ShowTimeCode", false, &QelCamera::ShowTimeCode),
    CamBool("ShowAudio", false, &QelCamera::ShowAudio),
    CamVec("AudioColor", kQelDataTypeVector, 0.0, 1.0, 0.0, false, &QelCamera::AudioColor),
    CamLimited(CamNum("NearPlane", 10.0, &QelCamera::NearPlane), kCameraPlaneLow, kCameraPlaneHigh),
    CamLimited(CamNum("FarPlane", 4000.0, &QelCamera::FarPlane), kCameraPlaneLow, kCameraPlaneHigh),
    CamBool("AutoComputeClipPanes", false, &QelCamera::AutoComputeClipPanes),
    CamBool("ViewCameraToLookAt", true, &QelCamera::ViewCameraToLookAt),
    CamBool("ViewFrustumNearFarPlane", false, &QelCamera::ViewFrustumNearFarPlane),
    CamEnum("ViewFrustumBackPlaneMode", 2, kCameraPlaneModes, &QelCamera::ViewFrustumBackPlaneMode),
    CamAnim("BackPlaneDistance", 4000.0, &QelCamera::BackPlaneDistance),
    CamEnum("BackPlaneDistanceMode", 1, kCameraDistanceModes, &QelCamera::BackPlaneDistanceMode),
    CamEnum("ViewFrustumFrontPlaneMode", 2, kCameraPlaneModes, &QelCamera::ViewFrustumFrontPlaneMode),
    CamAnim("FrontPlaneDistance", 10.0, &QelCamera::FrontPlaneDistance),
    CamEnum("FrontPlaneDistanceMode", 1, kCameraDistanceModes, &QelCamera::FrontPlaneDistanceMode),
    CamBool("LockMode", false, &QelCamera::LockMode),
    CamBool("LockInterestNavigation", false, &QelCamera::LockInterestNavigation),
    CamBool("BackPlateFitImage", false, &QelCamera::BackPlateFitImage),
    CamBool("BackPlateCrop", false, &QelCamera::BackPlateCrop),
    CamBool("BackPlateCenter", true, &QelCamera::BackPlateCenter),
    CamBool("BackPlateKeepRatio", true, &QelCamera::BackPlateKeepRatio),
    CamNum("BackgroundAlphaTreshold", 0.5, &QelCamera::BackgroundAlphaTreshold),
    CamBool("ShowBackplate", true, &QelCamera::ShowBackplate),
    CamAnim("BackPlaneOffsetX", 0.0, &QelCamera::BackPlaneOffsetX),
    CamAnim("BackPlaneOffsetY", 0.0, &QelCamera::BackPlaneOffsetY),
    CamAnim("BackPlaneRotation", 0.0, &QelCamera::BackPlaneRotation),
    CamAnim("BackPlaneScaleX", 1.0, &QelCamera::BackPlaneScaleX),
    CamAnim("BackPlaneScaleY", 1.0, &QelCamera::BackPlaneScaleY),
    CamRow("Background Texture", kQelDataTypeObject, CameraKind::Object, 0.0, false, &QelCamera::BackgroundTexture),
    CamBool("FrontPlateFitImage", true, &QelCamera::FrontPlateFitImage),
    CamBool("FrontPlateCrop", false, &QelCamera::FrontPlateCrop),
    CamBool("FrontPlateCenter", true, &QelCamera::FrontPlateCenter),
    CamBool("FrontPlateKeepRatio", true, &QelCamera::FrontPlateKeepRatio),
    CamNum("Foreground Opacity", 1.0, &QelCamera::ForegroundOpacity),
    CamBool("ShowFrontplate", true, &QelCamera::ShowFrontplate),
    CamAnim("FrontPlaneOffsetX", 0.0, &QelCamera::FrontPlaneOffsetX),
    CamAnim("FrontPlaneOffsetY", 0.0, &QelCamera::FrontPlaneOffsetY),
    CamAnim("FrontPlaneRotation", 0.0, &QelCamera::FrontPlaneRotation),
    CamAnim("FrontPlaneScaleX", 1.0, &QelCamera::FrontPlaneScaleX),
    CamAnim("FrontPlaneScaleY", 1.0, &QelCamera::FrontPlaneScaleY),
    CamRow("Foreground Texture", kQelDataTypeObject, CameraKind::Object, 0.0, false, &QelCamera::ForegroundTexture),
    CamBool("DisplaySafeArea", false, &QelCamera::DisplaySafeArea),
    CamBool("DisplaySafeAreaOnRender", false, &QelCamera::DisplaySafeAreaOnRender),
    CamEnum("SafeAreaDisplayStyle", 1, kCameraSafeAreaStyles, &QelCamera::SafeAreaDisplayStyle),
    CamNum("SafeAreaAspectRatio", 1.33333333333333, &QelCamera::SafeAreaAspectRatio),
    CamBool("Use2DMagnifierZoom", false, &QelCamera::Use2DMagnifierZoom),
    CamAnim("2D Magnifier Zoom", 100.0, &QelCamera::Magnifier2DZoom),
    CamAnim("2D Magnifier X", 50.0, &QelCamera::Magnifier2DX),
    CamAnim("2D Magnifier Y", 50.0, &QelCamera::Magnifier2DY),
    CamEnum("CameraProjectionType", kQelCameraPerspective, kCameraProjectionTypes, &QelCamera::CameraProjectionType),
    CamNum("OrthoZoom", 1.0, &QelCamera::OrthoZoom),
    CamBool("UseRealTimeDOFAndAA", false, &QelCamera::UseRealTimeDOFAndAA),
    CamBool("UseDepthOfField", false, &QelCamera::UseDepthOfField),
    CamEnum("FocusSource", 0, kCameraFocusSources, &QelCamera::FocusSource),
    CamNum("FocusAngle", 3.5, &QelCamera::FocusAngle),
    CamNum("FocusDistance", 200.0, &QelCamera::FocusDistance),
    CamBool("UseAntialiasing", false, &QelCamera::UseAntialiasing),
    CamNum("AntialiasingIntensity", 0.77777, &QelCamera::AntialiasingIntensity),
    CamEnum("AntialiasingMethod", 0, kCameraFocusSources, &QelCamera::AntialiasingMethod),
    CamBool("UseAccumulationBuffer", false, &QelCamera::UseAccumulationBuffer),
    CamRow("FrameSamplingCount", kQelDataTypeInteger, CameraKind::Integer, 7.0, false, &QelCamera::FrameSamplingCount),
    CamEnum("FrameSamplingType", 1, kCameraSamplingTypes, &QelCamera::FrameSamplingType),
};
static_assert(sizeof kCameraProperties / sizeof kCameraProperties[0] == kQelCameraPropertyCount);

// Every scene makes seven producer cameras: they take their rows by id from the class template.
thread_local QelPropertyRowIds<kQelCameraPropertyCount> gCameraRowIds;

// The forced defaults a new class template ends with: the angle is the single-precision 25.115.
constexpr double kCameraForcedFieldOfView = double(25.115f);
constexpr double kCameraForcedFieldOfViewXY = 40.0;
constexpr double kCameraForcedFocalAngle = 25.115;

// ---------------------------------------------------------------------------------------------
// Presets.

struct CameraResolutionPreset {
    const char* text;
    double width, height, pixelRatio;
};
// Index 0 ("Custom Format") has no preset; the ratios are stored exactly as listed.
constexpr CameraResolutionPreset kCameraResolutionPresets[kQelCameraFormatCount] = {
    {"Custom Format", 0.0, 0.0, 0.0},
    {"D1 NTSC", 720.0, 486.0, 0.8999999999775},
    {"NTSC", 640.0, 480.0, 0.999999999975},
    {"PAL", 570.0, 486.0, 1.1368421052347366},
    {"D1 PAL", 720.0, 576.0, 1.06666666664},
    {"HD", 1920.0, 1080.0, 0.99999999995625},
    {"640 x 480", 640.0, 480.0, 0.999999999975},
    {"320 x 200", 320.0, 200.0, 0.8333333333124999},
    {"320 x 240", 320.0, 240.0, 0.999999999975},
    {"128 x 128", 128.0, 128.0, 1.3333333333},
    {"Full Screen", 1280.0, 1024.0, 1.06666666664},
};

struct CameraFilmPreset {
    const char* text;
    double width, height, squeeze;
};
// Index 0 ("Aperture Format") is the custom film.
constexpr CameraFilmPreset kCameraFilmPresets[kQelCameraApertureFormatCount] = {
    {"Aperture Format", 0.0, 0.0, 0.0},
    {"16mm Theatrical", 0.404, 0.295, 1.0},
    {"Super 16mm", 0.493, 0.292, 1.0},
    {"35mm Academy", 0.864, 0.63, 1.0},
    {"35mm TV Projection", 0.816, 0.612, 1.0},
    {"35mm Full Aperture", 0.98, 0.735, 1.0},
    {"35mm 185 Projection", 0.825, 0.446, 1.0},
    {"35mm Anamorphic", 0.864, 0.732, 2.0},
    {"70mm Projection", 2.066, 0.906, 1.0},
    {"VistaVision", 1.485, 0.991, 1.0},
    {"DynaVision", 2.08, 1.48, 1.0},
    {"IMax", 2.772, 2.072, 1.0},
};

constexpr bool CameraSameText(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr bool CameraPresetTextsMatchEnums()
{
    for (int i = 0; i < kQelCameraFormatCount; ++i)
        if (!CameraSameText(kCameraResolutionPresets[i].text, kCameraFormats[i])) return false;
    for (int i = 0; i < kQelCameraApertureFormatCount; ++i)
        if (!CameraSameText(kCameraFilmPresets[i].text, kCameraFilmFormats[i])) return false;
    return true;
}
static_assert(CameraPresetTextsMatchEnums(), "preset rows follow the enumeration texts");

constexpr double kCameraInchToMm = 25.4;
constexpr double kCameraInchToCm = 2.54;
constexpr double kCameraMmToCm = 0.1;
constexpr double kCameraRadPerDeg = 0.017453292519943295;
constexpr double kCameraDegPerRad = 57.29577951308232;

// ---------------------------------------------------------------------------------------------
// Property helpers.

bool CameraWriteNumber(QelProperty& property, double v) { return property.Set(&v, kQelValueNumber, true); }
bool CameraWriteBool(QelProperty& property, bool v) { return property.Set(&v, kQelValueBool, true); }
bool CameraWriteEnum(QelProperty& property, int v) { return property.Set(&v, kQelValueEnum, true); }
double CameraNumber(const QelProperty& property) { return property.Get<double>(); }
int CameraInt(const QelProperty& property) { return property.Get<int>(); }

void CameraWriteDefault(QelProperty& property, const CameraPropertyRow& row, double value)
{
    switch (row.kind) {
    case CameraKind::Bool: {
        const bool v = value != 0.0;
        property.Set(&v, kQelValueBool, false);
        break;
    }
    case CameraKind::Integer: {
        const int v = int(value);
        property.Set(&v, kQelValueInteger, false);
        break;
    }
    case CameraKind::Enum: {
        const int v = int(value);
        property.Set(&v, kQelValueEnum, false);
        break;
    }
    case CameraKind::Number: property.Set(&value, kQelValueNumber, false); break;
    case CameraKind::Vector: {
        const QelDouble3 v(row.value[0], row.value[1], row.value[2]);
        property.Set(&v, kQelValueVector, false);
        break;
    }
    case CameraKind::Object:
        // The value is the set of source objects: ask, then leave none.
        if (property.NotifySetRequest()) property.DisconnectAllSourceObjects();
        break;
    }
}

double CameraClampToLimits(const QelProperty& property, double v)
{
    if (property.HasMinLimit() && v < property.GetMinLimit()) v = property.GetMinLimit();
    if (property.HasMaxLimit() && v > property.GetMaxLimit()) v = property.GetMaxLimit();
    return v;
}

// The part of v at right angles to the unit direction d (x, y, z; w of v kept).
QelVector4 CameraPerpendicularPart(const QelVector4& v, const QelVector4& d)
{
    const double along = v.DotProduct(d);
    return {v.x - along * d.x, v.y - along * d.y, v.z - along * d.z, v.w};
}

QelAffineMatrix CameraRollMatrix(double angle)
{
    QelAffineMatrix m;
    m.SetRotation(QelVector4(angle, 0.0, 0.0, 0.0));
    return m;
}

const QelMatrix& CameraIdentity()
{
    static const QelMatrix identity;
    return identity;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Creation and life

QelCamera::QelCamera(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}

QelCamera::~QelCamera()
{
    // The strings go with their members; the handles own nothing.
    for (const CameraPropertyRow& row : kCameraProperties) this->*row.member = QelProperty();
}

QelCamera* QelCamera::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCamera*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCamera* QelCamera::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCamera*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCamera::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCamera));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCamera(manager, name), source);
}

void QelCamera::ConstructProperties(bool first)
{
    QelNodeAttribute::ConstructProperties(first);
    gCameraRowIds.Begin(this, first);
    for (int r = 0; r < kQelCameraPropertyCount; ++r) {
        const CameraPropertyRow& row = kCameraProperties[r];
        bool found = false;
        QelProperty property = gCameraRowIds.Declare(r, this, row.dataType, row.name, found);
        if (first || !found) {
            property.ModifyFlag(kQelPropertyFlagAnimatable, row.animatable);
            double value = row.value[0];
            if (row.computed == CameraDefault::FilmAspect) {
                value = CameraNumber(FilmWidth) / CameraNumber(FilmHeight);
            } else if (row.computed == CameraDefault::FocalLength) {
                value = ComputeFocalLength(kCameraDefaultAngle);
            }
            CameraWriteDefault(property, row, value);
        }
        gCameraRowIds.MarkDeclared(property);
        // Later constructions find the texts in the class template, and AddEnumValue refuses them.
        gCameraRowIds.AddEnumTexts(property, row.enumTexts, row.enumCount);
        if (row.hasLimits) property.SetLimits(row.minimum, row.maximum);
        // Stored now: the computed defaults further down read the rows above them.
        this->*row.member = property;
    }
    gCameraRowIds.End();
    if (first) {
        CameraWriteNumber(FieldOfView, kCameraForcedFieldOfView);
        CameraWriteNumber(FieldOfViewX, kCameraForcedFieldOfViewXY);
        CameraWriteNumber(FieldOfViewY, kCameraForcedFieldOfViewXY);
        CameraWriteNumber(FocalLength, ComputeFocalLength(kCameraForcedFocalAngle));
    }
}

QelObject& QelCamera::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const QelCamera& camera = static_cast<const QelCamera&>(other);
    // The foreground names and the last up direction stay this camera's own.
    mBackgroundMediaName = camera.mBackgroundMediaName;
    mBackgroundFileName = camera.mBackgroundFileName;
    return *this;
}

QelStringList QelCamera::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Camera");
    return flags;
}

void QelCamera::Reset()
{
    ResetPropertiesToDefault();
    mLastUpDirection = QelVector4(0.0, 1.0, 0.0, 1.0);
}

QelProperty QelCreateEnumProperty(QelObject* object, const char* name, const QelDataType& dataType,
                                  const int* defaultIndex, bool forceSet, QelPropertyFlags flags)
{
    bool found = false;
    QelProperty property = QelProperty::Create(object, dataType, name, "", true, &found);
    if (!property.IsValid()) return property;
    if (forceSet || !found) {
        property.ModifyFlag(flags, true);
        if (defaultIndex) property.Set(defaultIndex, kQelValueEnum, false);
    }
    property.ModifyFlag(kQelPropertyFlagDeclared, true);
    return property;
}

// -------------------------------------------------------------------------------------------------
// Resolution, pixel ratio and clipping planes

int QelCamera::GetFormat() const { return CameraInt(CameraFormat); }
int QelCamera::GetAspectRatioMode() const { return CameraInt(AspectRatioMode); }
double QelCamera::GetAspectWidth() const { return CameraNumber(AspectWidth); }
double QelCamera::GetAspectHeight() const { return CameraNumber(AspectHeight); }
double QelCamera::GetPixelRatio() const { return CameraNumber(PixelAspectRatio); }

bool QelCamera::SetFormat(int format)
{
    if (format < 1 || format >= kQelCameraFormatCount) return CameraWriteEnum(CameraFormat, kQelCameraFormatCustom);
    const int previousMode = GetAspectRatioMode();
    const CameraResolutionPreset& preset = kCameraResolutionPresets[format];
    SetAspect(kQelCameraFixedResolution, preset.width, preset.height);
    SetPixelRatio(preset.pixelRatio);
    bool result = CameraWriteEnum(CameraFormat, format);
    // Modes that hold ratios keep holding ratios, now of the preset.
    switch (previousMode) {
    case kQelCameraFixedRatio:
        CameraWriteNumber(AspectWidth, GetAspectWidth() / GetAspectHeight() * GetPixelRatio());
        CameraWriteNumber(AspectHeight, 1.0);
        result = CameraWriteEnum(AspectRatioMode, kQelCameraFixedRatio);
        break;
    case kQelCameraFixedWidth:
        CameraWriteNumber(AspectHeight, GetAspectHeight() / GetAspectWidth());
        result = CameraWriteEnum(AspectRatioMode, kQelCameraFixedWidth);
        break;
    case kQelCameraFixedHeight:
        CameraWriteNumber(AspectWidth, GetAspectWidth() / GetAspectHeight());
        result = CameraWriteEnum(AspectRatioMode, kQelCameraFixedHeight);
        break;
    default: break;
    }
    return result;
}

bool QelCamera::SetAspect(int mode, double width, double height)
{
    auto atLeast = [](double v, double floor) { return v > floor ? v : floor; };
    switch (mode) {
    case kQelCameraWindowSize: break;
    case kQelCameraFixedRatio:
        CameraWriteNumber(AspectWidth, atLeast(width, 0.001));
        CameraWriteNumber(AspectHeight, 1.0);
        break;
    case kQelCameraFixedResolution:
        CameraWriteNumber(AspectWidth, atLeast(width, 1.0));
        CameraWriteNumber(AspectHeight, atLeast(height, 1.0));
        break;
    case kQelCameraFixedWidth:
        CameraWriteNumber(AspectWidth, atLeast(width, 1.0));
        CameraWriteNumber(AspectHeight, atLeast(height, 0.001));
        break;
    case kQelCameraFixedHeight:
        CameraWriteNumber(AspectWidth, atLeast(width, 0.001));
        CameraWriteNumber(AspectHeight, atLeast(height, 1.0));
        break;
    default: break;
    }
    CameraWriteEnum(CameraFormat, kQelCameraFormatCustom);
    return CameraWriteEnum(AspectRatioMode, mode);
}

void QelCamera::SetPixelRatio(double ratio)
{
    if (ratio == GetPixelRatio()) return;
    CameraWriteNumber(PixelAspectRatio, CameraClampToLimits(PixelAspectRatio, ratio));
    CameraWriteEnum(CameraFormat, kQelCameraFormatCustom);
}

double QelCamera::ComputePixelRatio(unsigned width, unsigned height, double screenRatio)
{
    const double w = width < 1 ? 1.0 : double(width);
    const double h = height < 1 ? 1.0 : double(height);
    return screenRatio / (w / h);
}

double QelCamera::GetNearPlane() const { return CameraNumber(NearPlane); }
double QelCamera::GetFarPlane() const { return CameraNumber(FarPlane); }

void QelCamera::SetNearPlane(double distance)
{
    const double n = CameraClampToLimits(NearPlane, distance);
    CameraWriteNumber(NearPlane, n);
    const double f = GetFarPlane();
    CameraWriteNumber(FarPlane, f > n ? f : n);
}

void QelCamera::SetFarPlane(double distance)
{
    const double f = CameraClampToLimits(FarPlane, distance);
    CameraWriteNumber(FarPlane, f);
    const double n = GetNearPlane();
    CameraWriteNumber(NearPlane, f < n ? f : n);
}

// -------------------------------------------------------------------------------------------------
// Film

int QelCamera::GetApertureFormat() const { return CameraInt(FilmFormatIndex); }
int QelCamera::GetApertureMode() const { return CameraInt(ApertureMode); }
bool QelCamera::SetApertureMode(int mode) { return CameraWriteEnum(ApertureMode, mode); }
double QelCamera::GetFilmWidth() const { return CameraNumber(FilmWidth); }
double QelCamera::GetFilmHeight() const { return CameraNumber(FilmHeight); }
double QelCamera::GetFilmSqueezeRatio() const { return CameraNumber(FilmSqueezeRatio); }

void QelCamera::SetApertureFormat(int format)
{
    if (format >= 1 && format < kQelCameraApertureFormatCount) {
        const CameraFilmPreset& preset = kCameraFilmPresets[format];
        CameraWriteEnum(FilmFormatIndex, format);
        CameraWriteNumber(FilmWidth, preset.width);
        CameraWriteNumber(FilmHeight, preset.height);
        CameraWriteNumber(FilmSqueezeRatio, preset.squeeze);
    } else {
        CameraWriteEnum(FilmFormatIndex, kQelCameraApertureCustom);
    }
    CameraWriteNumber(FilmAspectRatio, GetFilmWidth() / GetFilmHeight());
}

void QelCamera::SetFilmWidth(double width)
{
    if (width == GetFilmWidth()) return;
    CameraWriteNumber(FilmWidth, width > 0.0001 ? width : 0.0001);
    SetApertureFormat(kQelCameraApertureCustom);
}

void QelCamera::SetFilmHeight(double height)
{
    if (height == GetFilmHeight()) return;
    CameraWriteNumber(FilmHeight, height > 0.0001 ? height : 0.0001);
    SetApertureFormat(kQelCameraApertureCustom);
}

void QelCamera::SetFilmSqueezeRatio(double ratio)
{
    if (ratio == GetFilmSqueezeRatio()) return;
    CameraWriteNumber(FilmSqueezeRatio, ratio > 0.0001 ? ratio : 0.0001);
    SetApertureFormat(kQelCameraApertureCustom);
}

double QelCamera::ApertureExtent() const
{
    if (GetApertureMode() == kQelCameraVertical) return GetFilmHeight() * kCameraInchToMm;
    return GetFilmWidth() * kCameraInchToMm * GetFilmSqueezeRatio();
}

double QelCamera::ComputeFieldOfView(double focalLength) const
{
    if (focalLength == 0.0) return 0.0;
    return std::atan(ApertureExtent() / focalLength * 0.5) * 2.0 * kCameraDegPerRad;
}

double QelCamera::ComputeFocalLength(double angle) const
{
    if (angle == 0.0) return 0.0;
    return ApertureExtent() / std::tan(angle * kCameraRadPerDeg * 0.5) * 0.5;
}

// -------------------------------------------------------------------------------------------------
// Evaluation

QelAnimCurveNode* QelCameraCurrentCurveNode(const QelProperty& property)
{
    const QelObject* owner = property.IsValid() ? property.GetOwner() : nullptr;
    QelScene* scene = owner ? owner->GetScene() : nullptr;
    QelAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    return stack ? property.GetCurveNode(stack->GetLayer(0), false) : nullptr;
}

double QelCameraEvaluateNumber(const QelProperty& property, const QelTime& time)
{
    const QelObject* owner = property.IsValid() ? property.GetOwner() : nullptr;
    const QelScene* scene = owner ? owner->GetScene() : nullptr;
    QelAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr;
    if (!evaluator && owner) evaluator = QelAnimEvaluator::GetDefaultEvaluator(owner->GetManager());
    const QelValueHolder* value = evaluator ? evaluator->GetPropertyValue(property, time) : nullptr;
    return value ? value->Get<double>() : CameraNumber(property);
}

QelVector4 QelCamera::EvaluatePosition(const QelTime& time) const
{
    if (QelNode* node = GetNode(0)) return node->EvaluateGlobalTransform(time, 0, false, false).GetTranslation();
    return QelVector4(Position.Get<QelDouble3>());
}

QelVector4 QelCamera::EvaluateLookAtPosition(const QelTime& time) const
{
    if (QelNode* node = GetNode(0)) {
        if (QelNode* target = node->GetTarget())
            return target->EvaluateGlobalTransform(time, 0, false, false).GetTranslation();
        // An animated aim has no fixed interest: look one unit down the axis the camera sees along.
        if (QelCameraCurrentCurveNode(node->LclRotation))
            return node->EvaluateGlobalTransform(time, 0, false, false).TransformPoint(QelVector4(1.0, 0.0, 0.0, 1.0));
    }
    return QelVector4(InterestPosition.Get<QelDouble3>());
}

QelVector4 QelCamera::EvaluateUpDirection(const QelVector4& position, const QelVector4& lookAt, const QelTime& time)
{
    QelAffineMatrix roll;
    bool rolled = false;
    const double rollAngle = QelCameraEvaluateNumber(Roll, time);
    if (std::fabs(rollAngle) > 1e-6) {
        roll = CameraRollMatrix(rollAngle);
        rolled = true;
    }

    QelVector4 d = position - lookAt;
    if (d == QelVector4()) {
        d.x = 1.0;
    } else {
        d.Normalize();
    }

    QelVector4 up;
    QelVector4 side;
    bool turn = rolled;
    QelNode* node = GetNode(0);
    QelNode* upNode = node ? node->GetTargetUp() : nullptr;
    bool fromFrame = false;
    if (upNode) {
        const QelVector4 t = upNode->EvaluateGlobalTransform(time, 0, false, false).GetTranslation();
        up = CameraPerpendicularPart(t - position, d);
        if (up == QelVector4()) {
            up.y = 1.0;
        } else {
            up.Normalize();
        }
        if (rolled) {
            side = d.CrossProduct(up);
            side.Normalize();
        }
        fromFrame = true;
    } else if (node) {
        QelAffineMatrix rotation;
        rotation.SetEulerXYZ(QelVector4(node->LclRotation.Get<QelDouble3>()));
        QelAffineMatrix post;
        post.SetEulerXYZ(QelVector4(node->PostRotation.Get<QelDouble3>()));
        rotation *= post;
        d.w = 0.0;
        if (d == rotation.GetRow(0)) {
            d = rotation.GetRow(0);
            up = rotation.GetRow(1);
            side = rotation.GetRow(2);
            fromFrame = true;
        }
    }
    if (!fromFrame) {
        const QelVector4 v(UpVector.Get<QelDouble3>());
        side = d.CrossProduct(v);
        side.Normalize();
        up = side.CrossProduct(d);
        up.Normalize();
        // A half turn instead of the roll keeps the up direction from flipping between calls.
        if (up.DotProduct(mLastUpDirection) < 0.0) {
            roll = CameraRollMatrix(180.0);
            turn = true;
        }
    }
    if (turn) {
        QelAffineMatrix basis;
        basis.SetRow(0, d);
        basis.SetRow(1, up);
        basis.SetRow(2, side);
        basis *= roll;
        const double w = up.w;
        up = basis.GetRow(1);
        up.w = w;
    }
    mLastUpDirection = up;
    return up;
}

// -------------------------------------------------------------------------------------------------
// Projection

QelMatrix QelCamera::ComputeProjectionMatrix(int width, int height, bool landscape) const
{
    QelMatrix m;
    if (width < 1) return m;
    const double fw = GetFilmWidth();
    const double fh = GetFilmHeight();
    const double n = GetNearPlane();
    const double f = GetFarPlane();
    if (height < 1 || !(fw > 0.0) || !(fh > 0.0) || !(n > 0.0) || f < n) return m;
    const double aspect = double(width) / double(height);
    const double fwc = fw * kCameraInchToCm;
    const double fhc = fh * kCameraInchToCm;
    const int type = CameraInt(CameraProjectionType);
    const double zoom = CameraNumber(OrthoZoom);
    if (type == kQelCameraPerspective) {
        const double focal = CameraNumber(FocalLength);
        if (!(focal > 0.0)) return m;
        const double focalPixels = (double(width) / fwc) * (focal * kCameraMmToCm);
        const double s = landscape ? double(height) : double(width);
        const double half = std::atan(s / (focalPixels * 2.0));
        const double yscale = 1.0 / std::tan(half * 2.0 * 0.5);
        m.data[0] = yscale / aspect;
        m.data[5] = yscale;
        m.data[10] = (f + n) / (n - f);
        m.data[11] = -1.0;
        m.data[14] = f * 2.0 * n / (n - f);
        // w' = -z: a 1 left here would divide by (1 - z) and bend every depth.
        m.data[15] = 0.0;
    } else if (type == kQelCameraOrthogonal) {
        m.data[0] = 2.0 / (zoom * double(width));
        m.data[5] = 2.0 / (zoom * double(height));
        m.data[10] = 1.0 / (n - f);
        m.data[14] = n * (1.0 / (n - f));
    }
    double ox = CameraNumber(FilmOffsetX);
    double oy = CameraNumber(FilmOffsetY);
    if (ox != 0.0 && oy != 0.0) {
        ox *= kCameraInchToCm;
        oy *= kCameraInchToCm;
        if (type == kQelCameraOrthogonal) {
            ox *= zoom;
            oy *= zoom;
        }
        const double tx = ox / fwc * 2.0;
        const double ty = oy / fhc * 2.0;
        for (int i = 0; i < 4; ++i) {
            const double w = m.data[i * 4 + 3];
            m.data[i * 4 + 0] -= tx * w;
            m.data[i * 4 + 1] -= ty * w;
        }
    }
    return m;
}

bool QelCamera::IsPointInFrustum(const QelMatrix& worldToScreen, const QelMatrix& worldToCamera,
                                 const QelVector4& point) const
{
    const QelVector4 p(point.x, point.y, point.z, 1.0);
    const QelVector4 q = worldToCamera.TransformPoint(p);
    if (!(q.x >= GetNearPlane() && q.x <= GetFarPlane())) return false;
    const QelVector4 s = worldToScreen.TransformPoint(p);
    return s.x >= -1.0 && s.x <= 1.0 && s.y >= -1.0 && s.y <= 1.0;
}

bool QelCamera::IsBoundingBoxInFrustum(const QelMatrix& worldToScreen, const QelMatrix& worldToCamera,
                                       const QelVector4 points[8]) const
{
    if (!points) return false;
    const double n = GetNearPlane();
    const double f = GetFarPlane();
    bool beyondNear = false;
    bool beforeFar = false;
    for (int i = 0; i < 8; ++i) {
        const QelVector4 q = worldToCamera.TransformPoint(QelVector4(points[i].x, points[i].y, points[i].z, 1.0));
        beyondNear = beyondNear || q.x >= n;
        beforeFar = beforeFar || q.x <= f;
    }
    if (!beyondNear || !beforeFar) return false;
    bool right = false, left = false, below = false, above = false;
    for (int i = 0; i < 8; ++i) {
        const QelVector4 s = worldToScreen.TransformPoint(points[i]);
        right = right || s.x > -1.0;
        left = left || s.x < 1.0;
        below = below || s.y < 1.0;
        above = above || s.y > -1.0;
    }
    return right && left && below && above;
}

QelMatrix QelCamera::ComputeWorldToScreen(int width, int height, const QelMatrix& world) const
{
    const QelMatrix projection = ComputeProjectionMatrix(width, height, true);
    if (projection == CameraIdentity()) return QelMatrix();
    // The camera looks along +X; the projection expects -Z.
    QelAffineMatrix turn;
    turn.SetRotation(QelVector4(0.0, 90.0, 0.0, 0.0));
    return projection * QelMatrix(turn) * world;
}

QelVector4 QelCamera::ScreenToWorldDirection(float x, float y, float width, float height, const QelTime& time)
{
    const QelMatrix projection = ComputeProjectionMatrix(int(width), int(height), width > height);
    const QelVector4 position = EvaluatePosition(time);
    const QelVector4 lookAt = EvaluateLookAtPosition(time);
    const QelVector4 up = EvaluateUpDirection(position, lookAt, time);
    QelMatrix view;
    view.SetLookAt(position, lookAt, up);
    const QelMatrix inverse = (projection * view).Inverse();
    const float nx = x * 2.0f / width - 1.0f;
    const float ny = 1.0f - y * 2.0f / height;
    // The pixel's points on the near and far planes (depth -1 and 1 after the projection): plane
    // distances fed in as depths would land behind the eye and turn the ray around.
    const QelVector4 nearPoint = inverse.TransformPoint(QelVector4(nx, ny, -1.0, 1.0));
    const QelVector4 farPoint = inverse.TransformPoint(QelVector4(nx, ny, 1.0, 1.0));
    QelVector4 direction = farPoint - nearPoint;
    direction.Normalize();
    return direction;
}

// -------------------------------------------------------------------------------------------------
// Plain accessors and plate media

double QelCamera::GetBackgroundAlphaTreshold() const { return CameraNumber(BackgroundAlphaTreshold); }
bool QelCamera::SetBackgroundAlphaTreshold(double value) { return CameraWriteNumber(BackgroundAlphaTreshold, value); }
bool QelCamera::GetBackPlateFitImage() const { return BackPlateFitImage.Get<bool>(); }
bool QelCamera::SetBackPlateFitImage(bool value) { return CameraWriteBool(BackPlateFitImage, value); }
bool QelCamera::GetBackPlateCrop() const { return BackPlateCrop.Get<bool>(); }
bool QelCamera::SetBackPlateCrop(bool value) { return CameraWriteBool(BackPlateCrop, value); }
bool QelCamera::GetBackPlateCenter() const { return BackPlateCenter.Get<bool>(); }
bool QelCamera::SetBackPlateCenter(bool value) { return CameraWriteBool(BackPlateCenter, value); }
bool QelCamera::GetBackPlateKeepRatio() const { return BackPlateKeepRatio.Get<bool>(); }
bool QelCamera::SetBackPlateKeepRatio(bool value) { return CameraWriteBool(BackPlateKeepRatio, value); }
bool QelCamera::GetShowFrontPlate() const { return ShowFrontplate.Get<bool>(); }
bool QelCamera::SetShowFrontPlate(bool value) { return CameraWriteBool(ShowFrontplate, value); }
bool QelCamera::GetFrontPlateFitImage() const { return FrontPlateFitImage.Get<bool>(); }
bool QelCamera::SetFrontPlateFitImage(bool value) { return CameraWriteBool(FrontPlateFitImage, value); }
bool QelCamera::GetFrontPlateCrop() const { return FrontPlateCrop.Get<bool>(); }
bool QelCamera::SetFrontPlateCrop(bool value) { return CameraWriteBool(FrontPlateCrop, value); }
bool QelCamera::GetFrontPlateCenter() const { return FrontPlateCenter.Get<bool>(); }
bool QelCamera::SetFrontPlateCenter(bool value) { return CameraWriteBool(FrontPlateCenter, value); }
bool QelCamera::GetFrontPlateKeepRatio() const { return FrontPlateKeepRatio.Get<bool>(); }
bool QelCamera::SetFrontPlateKeepRatio(bool value) { return CameraWriteBool(FrontPlateKeepRatio, value); }
double QelCamera::GetForegroundOpacity() const { return CameraNumber(ForegroundOpacity); }
bool QelCamera::SetForegroundOpacity(double value) { return CameraWriteNumber(ForegroundOpacity, value); }
int QelCamera::GetBackPlaneDistanceMode() const { return CameraInt(BackPlaneDistanceMode); }
bool QelCamera::SetBackPlaneDistanceMode(int mode) { return CameraWriteEnum(BackPlaneDistanceMode, mode); }
double QelCamera::GetFrontPlaneDistance() const { return CameraNumber(FrontPlaneDistance); }
bool QelCamera::SetFrontPlaneDistance(double value) { return CameraWriteNumber(FrontPlaneDistance, value); }
int QelCamera::GetFrontPlaneDistanceMode() const { return CameraInt(FrontPlaneDistanceMode); }
bool QelCamera::SetFrontPlaneDistanceMode(int mode) { return CameraWriteEnum(FrontPlaneDistanceMode, mode); }
int QelCamera::GetViewFrustumFrontPlaneMode() const { return CameraInt(ViewFrustumFrontPlaneMode); }
bool QelCamera::SetViewFrustumFrontPlaneMode(int mode) { return CameraWriteEnum(ViewFrustumFrontPlaneMode, mode); }
int QelCamera::GetViewFrustumBackPlaneMode() const { return CameraInt(ViewFrustumBackPlaneMode); }
bool QelCamera::SetViewFrustumBackPlaneMode(int mode) { return CameraWriteEnum(ViewFrustumBackPlaneMode, mode); }
bool QelCamera::GetViewCameraToLookAt() const { return ViewCameraToLookAt.Get<bool>(); }
bool QelCamera::SetViewCameraToLookAt(bool value) { return CameraWriteBool(ViewCameraToLookAt, value); }
bool QelCamera::GetViewNearFarPlanes() const { return ViewFrustumNearFarPlane.Get<bool>(); }
bool QelCamera::SetViewNearFarPlanes(bool value) { return CameraWriteBool(ViewFrustumNearFarPlane, value); }

bool QelCamera::SetForegroundTexture(QelObject* texture)
{
    if (!ForegroundTexture.NotifySetRequest()) return false;
    ForegroundTexture.DisconnectAllSourceObjects();
    if (!texture || !ForegroundTexture.ConnectSourceObject(texture, 0)) return false;
    ForegroundTexture.SetInheritType(0);
    ForegroundTexture.NotifyValueSet();
    return true;
}

QelObject* QelCamera::GetForegroundTextureObject() const
{
    if (!ForegroundTexture.NotifyGetRequest()) return nullptr;
    QelObject* source = ForegroundTexture.GetSourceObject(0);
    if (!source) return nullptr;
    const QelClassId textureClass = QelClassRegistry::Find("QelTexture");
    return textureClass.IsValid() && source->IsRuntime(textureClass) ? source : nullptr;
}
