// Version-5 model records: the flat, depth-first list of "Model" records with their display fields,
// limits, look-at fields, animated-property lists, the node attribute written into the record and
// the default-value channels; the "Switcher" record; and the records of the non-geometry
// attributes (null, marker, skeleton, optical reference, light, camera switcher, camera).
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/object/QelColor.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <cmath>

namespace {

template <typename T> T Value(QelObject* object, const char* name)
{
    const QelProperty property = object->FindProperty(name);
    return property.IsValid() ? property.Get<T>() : T{};
}

bool NotZero(const QelVector4& v)
{
    return std::fabs(v.x) > 1e-6 || std::fabs(v.y) > 1e-6 || std::fabs(v.z) > 1e-6;
}

QelColor Clamped(const QelDouble3& c)
{
    auto clamp = [](double d) { return d < 0.0 ? 0.0 : d > 1.0 ? 1.0 : d; };
    return QelColor(clamp(c.data[0]), clamp(c.data[1]), clamp(c.data[2]), 1.0);
}

} // namespace

const char* QelNativeWriter5::CameraFormatName(int format)
{
    static constexpr const char* kNames[] = {"Custom",  "D1 NTSC", "NTSC",    "PAL",    "D1 PAL",     "HD",
                                             "640x480", "320x200", "320x240", "Custom", "Full Screen"};
    return format >= 0 && format <= 10 ? kNames[format] : "Custom";
}

const char* QelNativeWriter5::ApertureFormatName(int format)
{
    static constexpr const char* kNames[] = {"Custom",
                                             "16mm Theatrical",
                                             "Super 16mm",
                                             "35mm Academy",
                                             "35mm TV Projection",
                                             "35mm Full Aperture",
                                             "35mm 1.85 Projection",
                                             "35mm Anamorphic",
                                             "70mm Projection",
                                             "VistaVision",
                                             "Dynavision",
                                             "Imax"};
    return format >= 0 && format <= 11 ? kNames[format] : "Custom";
}

int QelNativeWriter5::GetCameraBackPlateDisplayMode(QelCamera* camera)
{
    static constexpr const char* kBits[] = {"BackPlateFitImage", "BackPlateCenter", "BackPlateKeepRatio",
                                            "BackPlateCrop"};
    int mode = 0;
    for (int bit = 0; camera && bit < 4; ++bit)
        if (Value<bool>(camera, kBits[bit])) mode |= 1 << bit;
    return mode;
}

// ---- Models -----------------------------------------------------------------------------------

bool QelNativeWriter5::WriteModels(QelNode* parent)
{
    for (int c = 0; parent && c < parent->GetChildCount(); ++c) {
        QelNode* node = parent->GetChild(c);
        if (!node) continue;
        mFile->BeginWriteField("Model");
        mFile->WriteString(node->GetNameWithTypePrefix());
        mFile->BeginWriteBlock();
        WriteModelContents(node);
        WriteTransformChannels(node);
        if (node->GetChildCount() > 0) {
            mFile->BeginWriteField("Children");
            for (int k = 0; k < node->GetChildCount(); ++k)
                if (QelNode* child = node->GetChild(k)) mFile->WriteString(child->GetNameWithTypePrefix());
            mFile->EndWriteField();
        }
        mFile->EndWriteBlock();
        mFile->EndWriteField();
        WriteModels(node);
    }
    return true;
}

bool QelNativeWriter5::WriteModelContents(QelNode* node)
{
    mFile->WriteIntField("Version", 194);
    mFile->WriteBoolField("MultiLayer", false);
    mFile->WriteIntField("MultiTake", 0);
    if (!node->GetVisibility()) mFile->WriteStringField("Hidden", "True");
    QelWriteNativeShading(*mFile, node);
    QelWriteNativeCulling(*mFile, node);
    WriteLimits(node);
    WriteLookAt(node);
    WriteAnimatedProperties(node);
    WriteNodeAttribute(node);
    return true;
}

void QelNativeWriter5::WriteLimits(QelNode* node)
{
    QelNodeLimits limits(node);
    mFile->BeginWriteField("Limits");
    mFile->BeginWriteBlock();
    static constexpr const char* kAuto[] = {"TAuto", "RAuto", "SAuto"};
    static constexpr const char* kEnable[] = {"TEnable", "REnable", "SEnable"};
    static constexpr char kKinds[] = {'T', 'R', 'S'};
    bool automatic[3];
    for (int kind = 0; kind < 3; ++kind) {
        automatic[kind] = limits.GetAutomatic(kind);
        mFile->WriteIntField(kAuto[kind], automatic[kind] ? 1 : 0);
    }
    for (int kind = 0; kind < 3; ++kind)
        if (!automatic[kind]) mFile->WriteIntField(kEnable[kind], limits.GetEnabled(kind) ? 1 : 0);
    // Components at the neutral value (0, or 1 for scaling) are left out; NaN is written.
    auto triple = [&](int kind, const char* suffix, const QelVector4& v) {
        if (automatic[kind]) return;
        const double neutral = kind == 2 ? 1.0 : 0.0;
        const double values[3] = {v.x, v.y, v.z};
        static constexpr char kAxes[] = {'X', 'Y', 'Z'};
        for (int a = 0; a < 3; ++a) {
            if (values[a] == neutral) continue;
            char name[16] = {kKinds[kind], kAxes[a]};
            QelString field(name);
            field += suffix;
            mFile->WriteDoubleField(field, values[a]);
        }
    };
    triple(0, "Default", limits.GetMin(0));
    triple(1, "Default", node->GetPreRotation(0));
    triple(2, "Default", limits.GetMin(2));
    for (int kind = 0; kind < 3; ++kind) triple(kind, "Min", limits.GetMin(kind));
    for (int kind = 0; kind < 3; ++kind) triple(kind, "Max", limits.GetMax(kind));
    if (!automatic[1]) {
        int order = 0;
        node->GetRotationOrder(0, order);
        if (order == 6) {
            mFile->WriteIntField("RType", 0);
            mFile->WriteIntField("RClampType", 1);
        }
    }
    if (!automatic[1]) {
        const QelVector4 axis = node->GetPostRotation(0);
        static constexpr const char* kAxis[] = {"RXAxis", "RYAxis", "RZAxis"};
        const double values[3] = {axis.x, axis.y, axis.z};
        for (int a = 0; a < 3; ++a)
            if (values[a] != 0.0) mFile->WriteDoubleField(kAxis[a], values[a]);
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteLookAt(QelNode* node)
{
    auto triple = [&](const char* name, const QelVector4& v) {
        mFile->BeginWriteField(name);
        mFile->WriteDouble(v.x);
        mFile->WriteDouble(v.y);
        mFile->WriteDouble(v.z);
        mFile->EndWriteField();
    };
    if (QelNode* target = node->GetTarget()) {
        mFile->WriteStringField("LookAtModel", target->GetNameWithTypePrefix());
        if (NotZero(node->GetPostTargetRotation())) triple("PostTargetRotation", node->GetPostTargetRotation());
        if (NotZero(node->GetTargetUpVector())) triple("UpTargetRotation", node->GetTargetUpVector());
    }
    if (QelNode* up = node->GetTargetUp()) mFile->WriteStringField("UpVectorModel", up->GetNameWithTypePrefix());
}

void QelNativeWriter5::WriteNodeAttribute(QelNode* node)
{
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute) {
        WriteNull(nullptr);
        return;
    }
    const bool models = GetOption(QelNativeExportOptions::kModel, true);
    switch (attribute->GetAttributeType()) {
    case QelAttributeType::Null: WriteNull(node->GetNull()); break;
    case QelAttributeType::Marker: WriteMarker(node); break;
    case QelAttributeType::Skeleton: WriteSkeleton(static_cast<QelSkeleton*>(attribute)); break;
    case QelAttributeType::Mesh:
        if (models) WriteMesh(static_cast<QelMesh*>(attribute));
        else WriteNull(nullptr);
        break;
    case QelAttributeType::Nurbs:
        if (models) WriteNurbs(static_cast<QelNurbs*>(attribute));
        else WriteNull(nullptr);
        break;
    case QelAttributeType::Patch:
        if (models) WritePatch(static_cast<QelPatch*>(attribute));
        else WriteNull(nullptr);
        break;
    case QelAttributeType::Camera: WriteCamera(static_cast<QelCamera*>(attribute), false); break;
    case QelAttributeType::CameraSwitcher: WriteCameraSwitcher(static_cast<QelCameraSwitcher*>(attribute)); break;
    case QelAttributeType::Light: WriteLight(static_cast<QelLight*>(attribute)); break;
    case QelAttributeType::OpticalReference:
        mFile->WriteStringField("Type", "Optical");
        mFile->WriteStringField("TypeFlags", "Marker");
        break;
    default:
        if (!models) WriteNull(nullptr);
        break;
    }
}

void QelNativeWriter5::WriteCameraSwitcherSection(QelScene* scene)
{
    const QelProperty& members = scene->GetRootProperty();
    const int cameras = members.GetSourceObjectCount(QelCamera::ClassId);
    if (cameras == 0) return;
    mFile->BeginWriteField("Switcher");
    mFile->BeginWriteBlock();
    QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    // A switcher that no node holds has no model contents to give.
    if (QelNode* node = switcher ? switcher->GetNode(0) : nullptr) WriteModelContents(node);
    mFile->BeginWriteField("CameraIndexName");
    for (int i = 0; i < cameras; ++i)
        if (QelObject* camera = members.GetSourceObject(QelCamera::ClassId, i))
            mFile->WriteString(camera->GetNameWithTypePrefix());
    mFile->EndWriteField();
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

// ---- Node attributes --------------------------------------------------------------------------

void QelNativeWriter5::WriteNull(QelNull* null)
{
    mFile->WriteStringField("Type", "Null");
    mFile->WriteStringField("TypeFlags", "Null");
    mFile->BeginWriteField("Properties");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    mFile->WriteDoubleField("Size", null ? null->Size.Get<double>() : 100.0);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

void QelNativeWriter5::WriteMarker(QelNode* node)
{
    QelMarker* marker = node->GetMarker();
    if (!marker) return;
    static constexpr const char* kTypes[] = {"Marker", "OpticalMarker", "FKEffector", "IKEffector"};
    const int type = marker->GetType();
    if (type >= 0 && type <= 3) mFile->WriteStringField("Type", kTypes[type]);
    mFile->WriteStringField("TypeFlags", "Marker");
    const QelColor color = Clamped(Value<QelDouble3>(marker, "Color"));
    mFile->BeginWriteField("Properties");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    mFile->WriteIntField("Look", marker->Look.Get<int>());
    mFile->WriteDoubleField("Size", Value<double>(marker, "Size"));
    mFile->BeginWriteField("Color");
    mFile->WriteDouble(color.GetRed());
    mFile->WriteDouble(color.GetGreen());
    mFile->WriteDouble(color.GetBlue());
    mFile->EndWriteField();
    mFile->WriteBoolField("ShowLabel", Value<bool>(marker, "ShowLabel"));
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    if (type == 3) {
        if (!HasAnimatedPropertyOfType(node, "IK Reach Translation"))
            mFile->WriteDoubleField("IKReachTranslation", marker->GetIKReachTranslationValue());
        if (!HasAnimatedPropertyOfType(node, "IK Reach Rotation"))
            mFile->WriteDoubleField("IKReachRotation", marker->GetIKReachRotationValue());
    }
    mFile->BeginWriteField("Channel");
    mFile->WriteString("Color");
    mFile->BeginWriteBlock();
    const double components[3] = {color.GetRed(), color.GetGreen(), color.GetBlue()};
    static constexpr const char* kAxes[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        mFile->BeginWriteField("Channel");
        mFile->WriteString(kAxes[a]);
        mFile->BeginWriteBlock();
        mFile->WriteDoubleField("Default", components[a]);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}

bool QelNativeWriter5::WriteSkeleton(QelSkeleton* skeleton)
{
    const int type = skeleton->GetSkeletonType();
    if (type < 0 || type > 3) return false;
    auto properties = [&](bool withColor) {
        mFile->BeginWriteField("Properties");
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Version", 100);
        mFile->WriteDoubleField("Size", skeleton->Size.Get<double>());
        if (withColor) {
            const QelColor color = skeleton->GetLimbNodeColor();
            WriteDoubles("Color", {color.GetRed(), color.GetGreen(), color.GetBlue()});
        }
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    };
    if (type == 0 || type == 3) {
        mFile->WriteStringField("Type", "Root");
        mFile->BeginWriteField("TypeFlags");
        for (const char* flag : {"Null", "Skeleton", "Root"}) mFile->WriteString(flag);
        mFile->EndWriteField();
        properties(false);
    } else if (type == 1) {
        mFile->WriteStringField("Type", "Limb");
        mFile->WriteStringField("TypeFlags", "Skeleton");
        mFile->WriteDoubleField("LimbLength", Value<double>(skeleton, "LimbLength"));
        properties(true);
    } else {
        mFile->WriteStringField("Type", "LimbNode");
        mFile->WriteStringField("TypeFlags", "Skeleton");
        properties(true);
    }
    return true;
}

void QelNativeWriter5::WriteLight(QelLight* light)
{
    mFile->WriteStringField("Type", "Light");
    mFile->WriteStringField("TypeFlags", "Light");
    mFile->WriteIntField("GeometryVersion", 123);
    mFile->WriteIntField("LightTypeVersion", 202);
    mFile->WriteIntField("LightType", light->LightType.Get<int>());
    mFile->WriteBoolField("CastLight", light->CastLightOnObject.Get<bool>());
    const QelDouble3 color = Value<QelDouble3>(light, "Color");
    WriteDoubles("Color", {color.data[0], color.data[1], color.data[2]});
    mFile->WriteDoubleField("Intensity", light->Intensity.Get<double>());
    mFile->WriteDoubleField("ConeAngle", light->OuterAngle.Get<double>());
    mFile->WriteDoubleField("Fog", light->Fog.Get<double>());
}

void QelNativeWriter5::WriteCameraSwitcher(QelCameraSwitcher* switcher)
{
    mFile->WriteStringField("AnimationMode", "Global");
    mFile->WriteIntField("Version", 100);
    mFile->WriteStringField("Name", "Camera Switcher");
    mFile->WriteIntField("CameraId", switcher->CameraIndex.Get<int>());
    mFile->WriteIntField("CameraName", 100);
}

void QelNativeWriter5::WriteCamera(QelCamera* camera, bool withoutType)
{
    QelNode* node = camera->GetNode(0);
    auto vector = [&](const char* field, const char* property) {
        const QelDouble3 v = Value<QelDouble3>(camera, property);
        WriteDoubles(field, {v.data[0], v.data[1], v.data[2]});
    };
    auto number = [&](const char* field, const char* property) {
        mFile->WriteDoubleField(field, Value<double>(camera, property));
    };
    auto integer = [&](const char* field, const char* property) {
        mFile->WriteIntField(field, Value<int>(camera, property));
    };
    auto flag = [&](const char* field, const char* property) {
        mFile->WriteBoolField(field, Value<bool>(camera, property));
    };
    if (!withoutType) mFile->WriteStringField("Type", "Camera");
    mFile->WriteStringField("TypeFlags", "Camera");
    mFile->WriteIntField("Version", 220);
    mFile->WriteStringField("Name", node ? node->GetNameWithTypePrefix() : camera->GetNameWithTypePrefix());
    vector("Position", "Position");
    vector("Up", "UpVector");
    vector("LookAt", "InterestPosition");
    number("Roll", "Roll");
    number("TurnTable", "TurnTable");
    integer("Type", "CameraProjectionType");
    mFile->WriteStringField("FormatName", CameraFormatName(Value<int>(camera, "CameraFormat")));
    integer("AspectType", "AspectRatioMode");
    number("AspectW", "AspectWidth");
    number("AspectH", "AspectHeight");
    number("PixelRatio", "PixelAspectRatio");
    number("NearPlane", "NearPlane");
    number("FarPlane", "FarPlane");
    flag("CameraLock", "LockMode");
    mFile->WriteStringField("ApertureFormat", ApertureFormatName(Value<int>(camera, "FilmFormatIndex")));
    integer("ApertureMode", "ApertureMode");
    WriteDoubles("CameraAperture", {Value<double>(camera, "FilmWidth"), Value<double>(camera, "FilmHeight")});
    number("SqueezeRatio", "FilmSqueezeRatio");
    number("FocalLength", "FocalLength");
    number("Aperture", "FieldOfView");
    number("FieldOfViewXProperty", "FieldOfViewX");
    number("FieldOfViewYProperty", "FieldOfViewY");
    number("OpticalCenterXProperty", "OpticalCenterX");
    number("OpticalCenterYProperty", "OpticalCenterY");
    if (const char* media = camera->GetBackgroundMediaName()) mFile->WriteStringField("Media", media);
    integer("ViewFrustumPlane", "ViewFrustumBackPlaneMode");
    flag("ForegroundTransparent", "ShowFrontplate");
    number("BackgroundTreshold", "BackgroundAlphaTreshold");
    mFile->WriteIntField("DisplayMode", GetCameraBackPlateDisplayMode(camera));
    number("ViewFrustumPlaneDistance", "BackPlaneDistance");
    integer("ViewFrustumPlaneDistanceMode", "BackPlaneDistanceMode");
    flag("ViewLookAt", "ViewCameraToLookAt");
    flag("ViewFrustum", "ViewFrustumNearFarPlane");
    flag("ShowGrid", "ShowGrid");
    flag("ShowAzimut", "ShowAzimut");
    flag("ShowName", "ShowName");
    flag("ShowInfoOnMoving", "ShowInfoOnMoving");
    flag("ShowTimeCode", "ShowTimeCode");
    flag("DisplaySafeArea", "DisplaySafeArea");
    integer("SafeAreaStyle", "SafeAreaDisplayStyle");
    flag("DisplaySafeAreaOnRender", "DisplaySafeAreaOnRender");
    flag("ShowAudio", "ShowAudio");
    vector("BackGroundColor", "BackgroundColor");
    vector("AudioColor", "AudioColor");
    flag("UseFrameColor", "UseFrameColor");
    vector("FrameColor", "FrameColor");
    mFile->BeginWriteField("CameraAndLens");
    mFile->BeginWriteBlock();
    mFile->BeginWriteField("DepthOfField");
    mFile->WriteInt(Value<bool>(camera, "UseDepthOfField") ? 1 : 0);
    mFile->WriteInt(Value<int>(camera, "FocusSource"));
    mFile->WriteDouble(Value<double>(camera, "FocusAngle"));
    mFile->WriteDouble(Value<double>(camera, "FocusDistance"));
    mFile->EndWriteField();
    mFile->BeginWriteField("Antialiasing");
    mFile->WriteInt(Value<bool>(camera, "UseAntialiasing") ? 1 : 0);
    mFile->WriteInt(Value<int>(camera, "AntialiasingMethod"));
    mFile->WriteDouble(Value<double>(camera, "AntialiasingIntensity"));
    mFile->EndWriteField();
    mFile->BeginWriteField("OverSampling");
    mFile->WriteInt(Value<int>(camera, "FrameSamplingCount"));
    mFile->WriteInt(Value<int>(camera, "FrameSamplingType"));
    mFile->WriteInt(Value<bool>(camera, "UseAccumulationBuffer") ? 1 : 0);
    mFile->EndWriteField();
    // The field says whether oversampling (offline) time is used: the real-time switch turned over,
    // as readers of stored files take it.
    mFile->WriteBoolField("UseOverSamplingTime", !Value<bool>(camera, "UseRealTimeDOFAndAA"));
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}
