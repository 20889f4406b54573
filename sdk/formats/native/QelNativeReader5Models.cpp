// QelNativeReader5: model records, the attribute their "Type" names, and the fields of cameras and
// meshes as version-5 files keep them. Files of the legacy layout keep limits, pivots and most
// camera settings in fields of the model record; later ones keep them in the property block.
#include "sdk/formats/native/QelNativeReader5.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader5State.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/object/QelColor.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelOpticalReference.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <cstring>
#include <vector>

namespace {

enum class Attribute5 { Mesh, Null, Marker, Skeleton, Nurb, Patch, Light, Camera, Switcher, Optical };

struct Attribute5Word {
    const char* word;
    Attribute5 kind;
    int subType; // marker or skeleton type
};

// "Mesh" is no word of version 5: a record without "Type" is the mesh.
constexpr Attribute5Word kAttribute5Words[] = {
    {"Null", Attribute5::Null, 0},         {"Marker", Attribute5::Marker, 0},
    {"OpticalMarker", Attribute5::Marker, 1}, {"IKEffector", Attribute5::Marker, 3},
    {"FKEffector", Attribute5::Marker, 2}, {"Root", Attribute5::Skeleton, 0},
    {"Limb", Attribute5::Skeleton, 1},     {"LimbNode", Attribute5::Skeleton, 2},
    {"Effector", Attribute5::Skeleton, 3}, {"Nurb", Attribute5::Nurb, 0},
    {"Patch", Attribute5::Patch, 0},       {"Light", Attribute5::Light, 0},
    {"Camera", Attribute5::Camera, 0},     {"CameraSwitcher", Attribute5::Switcher, 0},
    {"Optical", Attribute5::Optical, 0},
};

QelString WithoutPrefix5(const QelString& name)
{
    const char* colons = std::strstr(name.Buffer(), "::");
    return colons ? QelString(colons + 2) : name;
}

QelVector4 Read3(QelNativeFile& file, const char* field, const QelVector4& fallback, bool& present)
{
    double values[3];
    present = file.ReadDouble3Field(field, values);
    return present ? QelVector4(values[0], values[1], values[2], 0.0) : fallback;
}

void SetVector3(QelObject& object, const char* name, const double values[3])
{
    QelProperty property = object.FindProperty(name);
    if (!property.IsValid()) return;
    const QelDouble3 value(values[0], values[1], values[2]);
    property.Set(&value, kQelValueVector, true);
}

template <typename T> void SetNamed(QelObject& object, const char* name, T value)
{
    QelProperty property = object.FindProperty(name);
    if (property.IsValid()) property.Set(value);
}

int FormatFromName(const QelString& name)
{
    static constexpr const char* kFormats[] = {"D1 NTSC", "NTSC",    "PAL",     "D1 PAL",  "HD",
                                               "640x480", "320x200", "320x240", "128x128", "Full Screen"};
    for (int i = 0; i < 10; ++i)
        if (name == kFormats[i]) return i + 1;
    return 0;
}

int ApertureFormatFromName(const QelString& name)
{
    static constexpr const char* kApertures[] = {"16mm Theatrical",      "Super 16mm",      "35mm Academy",
                                                 "35mm TV Projection",   "35mm Full Aperture", "35mm 1.85 Projection",
                                                 "35mm Anamorphic",      "70mm Projection", "VistaVision",
                                                 "Dynavision",           "Imax"};
    if (name.IsEmpty()) return 4;
    for (int i = 0; i < 11; ++i)
        if (name == kApertures[i]) return i + 1;
    return 0;
}

} // namespace

// ---- Models -----------------------------------------------------------------------------------

bool QelNativeReader5::ReadModel(QelNode* node)
{
    QelNativeFile& file = *GetFile();
    if (file.ReadIntField("Version", 100) < 232) node->SetOlderFileFlag(true);
    node->SetVisibility(true);
    node->Show.Set(true);
    if (file.BeginReadField("Hidden")) {
        if (QelStringCompareNoCase(file.ReadString(), "True") == 0) {
            node->SetVisibility(false);
            node->Show.Set(false);
        }
        file.EndReadField();
    }
    QelReadNativeModelShading(file, node);
    QelReadNativeModelCulling(file, node);
    if (file.BeginReadField("LookAtModel")) {
        mState->lookAtTargets.push_back({WithoutPrefix5(file.ReadString()), node});
        file.EndReadField();
    }
    QelReadNativeModelTargetRotations(file, node);
    if (file.BeginReadField("UpVectorModel")) {
        mState->upVectorTargets.push_back({WithoutPrefix5(file.ReadString()), node});
        file.EndReadField();
    }
    if (file.BeginReadField("Children")) {
        const int count = file.GetValueCount();
        for (int i = 0; i < count; ++i) {
            const QelString child = WithoutPrefix5(file.ReadString());
            if (child.IsEmpty()) break;
            mState->children.push_back({QelString(node->GetName()), node});
            mState->childNames.push_back(child);
        }
        file.EndReadField();
    }
    ReadNodeAttribute(node);
    if (file.IsNestedSceneMode()) {
        ReadLimits5(node);
        if (GetImpl()->GetRecordOption("Import|AdvOptGrp|FileFormat|Qel|Pivot", true)) ReadPivots5(node);
    }
    ReadProperties5(node);
    if (!file.IsNestedSceneMode()) node->ApplyPropertiesToPivots();
    ApplyChannels5(&file, node, true);
    return true;
}

void QelNativeReader5::ReadLimits5(QelNode* node)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Limits")) return;
    if (file.BeginReadBlock()) {
        QelNodeLimits limits(node);
        static constexpr const char* kAuto[] = {"TAuto", "RAuto", "SAuto"};
        static constexpr const char* kEnable[] = {"TEnable", "REnable", "SEnable"};
        for (int kind = 0; kind < 3; ++kind) {
            const int automatic = file.ReadIntField(kAuto[kind], 1);
            limits.SetAutomatic(kind, automatic != 0);
            if (kind == 1 && automatic == 0) node->SetRotationSpaceForLimitOnly(0, true);
        }
        for (int kind = 0; kind < 3; ++kind) {
            const bool enable = file.ReadIntField(kEnable[kind], 0) != 0;
            if (enable != limits.GetEnabled(kind)) limits.SetEnabled(kind, enable);
        }
        static constexpr const char* kDefaults[3][3] = {{"TXDefault", "TYDefault", "TZDefault"},
                                                        {"RXDefault", "RYDefault", "RZDefault"},
                                                        {"SXDefault", "SYDefault", "SZDefault"}};
        for (int kind = 0; kind < 3; ++kind) {
            const double fallback = kind == 2 ? 1.0 : 0.0;
            const QelVector4 value(file.ReadDoubleField(kDefaults[kind][0], fallback),
                                   file.ReadDoubleField(kDefaults[kind][1], fallback),
                                   file.ReadDoubleField(kDefaults[kind][2], fallback), 0.0);
            limits.SetDefault(kind, value);
            if (kind == 2) limits.SetMax(kind, value);
        }
        limits.SetRotationType(file.ReadIntField("RType", 1));
        file.ReadIntField("RClampType", 0);
        limits.SetRotationAxis(QelVector4(file.ReadDoubleField("RXAxis", 0.0), file.ReadDoubleField("RYAxis", 0.0),
                                          file.ReadDoubleField("RZAxis", 0.0), 0.0));
        limits.SetAxisLength(file.ReadDoubleField("AxisLen", 1.0));
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelNativeReader5::ReadPivots5(QelNode* node)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Pivots")) return;
    if (file.BeginReadBlock()) {
        file.ReadIntField("Version", 0);
        static constexpr const char* kSets[] = {"Package", "File"};
        for (int set = 0; set < 2; ++set) {
            if (!file.BeginReadField(kSets[set])) continue;
            if (file.BeginReadBlock()) {
                if (file.ReadIntField("PivotEnabled", 0) != 0) node->SetPivotState(set, 0);
                bool present = false;
                // The offset of the pivot set is its rotation offset, whatever the field's name says.
                QelVector4 value = Read3(file, "TranslationOffset", QelVector4(), present);
                if (present) node->SetRotationOffset(set, value);
                value = Read3(file, "RotationPivot", QelVector4(), present);
                if (present) node->SetRotationPivot(set, value);
                value = Read3(file, "PreRotation", QelVector4(), present);
                if (present) node->SetPreRotation(set, value);
                value = Read3(file, "PostRotation", QelVector4(), present);
                if (present) node->SetPostRotation(set, value);
                value = Read3(file, "ScalingPivot", QelVector4(), present);
                if (present) node->SetScalingPivot(set, value);
                file.EndReadBlock();
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
}

// ---- Node attributes --------------------------------------------------------------------------

bool QelNativeReader5::ReadNodeAttribute(QelNode* node)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    const bool typed = file.GetFieldInstanceCount("Type") > 0;
    const QelString word = file.ReadStringField("Type", "");
    const Attribute5Word* row = nullptr;
    for (const Attribute5Word& candidate : kAttribute5Words)
        if (word == candidate.word) {
            row = &candidate;
            break;
        }
    const Attribute5 kind = typed ? (row ? row->kind : Attribute5::Mesh) : Attribute5::Mesh;
    if (typed && !row) return true;
    switch (kind) {
    case Attribute5::Marker: {
        QelMarker* marker = QelMarker::Create(manager, "");
        if (!marker) return true;
        marker->SetType(row->subType);
        node->SetNodeAttribute(marker);
        QelReadNativeMarkerFields(file, marker, false);
        break;
    }
    case Attribute5::Light: {
        QelLight* light = QelLight::Create(manager, "");
        if (!light) return true;
        node->SetNodeAttribute(light);
        ReadLight(light);
        break;
    }
    case Attribute5::Switcher: {
        QelCameraSwitcher* switcher = QelCameraSwitcher::Create(manager, "");
        if (!switcher) return true;
        node->SetNodeAttribute(switcher);
        if (auto* held = QelCast<QelCameraSwitcher>(node->GetNodeAttribute())) ReadCameraSwitcherFields(held);
        return true;
    }
    default: {
        QelNodeAttribute* attribute = nullptr;
        if (kind == Attribute5::Null) {
            QelNull* null = QelNull::Create(manager, "");
            if (null) QelReadNativeNullFields(file, null);
            attribute = null;
        } else if (kind == Attribute5::Skeleton) {
            QelSkeleton* skeleton = QelSkeleton::Create(manager, "");
            if (skeleton) {
                skeleton->SetSkeletonType(row->subType);
                QelReadNativeSkeletonFields(file, skeleton);
            }
            attribute = skeleton;
        } else if (kind == Attribute5::Mesh) {
            QelMesh* mesh = QelMesh::Create(manager, "");
            if (mesh) ReadMesh(mesh);
            attribute = mesh;
        } else if (kind == Attribute5::Nurb) {
            QelNurbs* nurbs = QelNurbs::Create(manager, "");
            if (nurbs) ReadNurbs(nurbs);
            attribute = nurbs;
        } else if (kind == Attribute5::Patch) {
            QelPatch* patch = QelPatch::Create(manager, "");
            if (patch) ReadPatch(patch);
            attribute = patch;
        } else if (kind == Attribute5::Camera) {
            QelCamera* camera = QelCamera::Create(manager, "");
            if (camera) ReadCamera(camera);
            attribute = camera;
        } else if (kind == Attribute5::Optical) {
            attribute = QelOpticalReference::Create(manager, "");
        }
        if (!attribute) return true;
        node->SetNodeAttribute(attribute);
        break;
    }
    }
    ReadUserProperties5(node);
    mState->legacyTextures.clear();
    return true;
}

// ---- Cameras ----------------------------------------------------------------------------------

bool QelNativeReader5::ReadCamera(QelCamera* camera)
{
    QelNativeFile& file = *GetFile();
    const int version = file.ReadIntField("Version", 0);
    double values[3];
    if (file.ReadDouble3Field("Position", values)) SetVector3(*camera, "Position", values);
    if (file.ReadDouble3Field("Up", values)) SetVector3(*camera, "UpVector", values);
    if (file.ReadDouble3Field("LookAt", values)) SetVector3(*camera, "InterestPosition", values);
    const bool legacy = file.IsNestedSceneMode();
    if (legacy) {
        SetNamed(*camera, "Roll", file.ReadDoubleField("Roll", 0.0));
        SetNamed(*camera, "CameraProjectionType", file.ReadIntField("Type", 0));
        // Before version 117 the aspect was stored in whole pixels.
        const double height = version >= 117 ? file.ReadDoubleField("AspectH", 0.0) : file.ReadIntField("AspectH", 0);
        const double width = version >= 117 ? file.ReadDoubleField("AspectW", 0.0) : file.ReadIntField("AspectW", 0);
        camera->SetAspect(file.ReadIntField("AspectType", 0), width, height);
        camera->SetPixelRatio(file.ReadDoubleField("PixelRatio", 1.0));
        camera->SetFormat(FormatFromName(file.ReadStringField("FormatName", "")));
        SetNamed(*camera, "LockMode", file.ReadIntField("CameraLock", 0) != 0);
        camera->SetApertureMode(file.ReadIntField("ApertureMode", 0));
        if (file.BeginReadField("CameraAperture")) {
            camera->SetFilmWidth(file.ReadDouble());
            camera->SetFilmHeight(file.ReadDouble());
            file.EndReadField();
        }
        camera->SetFilmSqueezeRatio(file.ReadDoubleField("SqueezeRatio", 0.0));
        camera->SetApertureFormat(ApertureFormatFromName(file.ReadStringField("ApertureFormat", "")));
        camera->SetNearPlane(file.ReadDoubleField("NearPlane", 10.0));
        camera->SetFarPlane(file.ReadDoubleField("FarPlane", 4000.0));
        if (version >= 210) SetNamed(*camera, "FocalLength", file.ReadDoubleField("FocalLength", 35.0));
        else SetNamed(*camera, "FieldOfView", file.ReadDoubleField("Aperture", 0.0));
        struct Optional {
            const char* field;
            const char* property;
        };
        static constexpr Optional kOptional[] = {{"FieldOfViewXProperty", "FieldOfViewX"},
                                                 {"FieldOfViewYProperty", "FieldOfViewY"},
                                                 {"OpticalCenterXProperty", "OpticalCenterX"},
                                                 {"OpticalCenterYProperty", "OpticalCenterY"},
                                                 {"TurnTable", "TurnTable"}};
        for (const Optional& row : kOptional) {
            if (!file.BeginReadField(row.field)) continue;
            SetNamed(*camera, row.property, file.ReadDouble());
            file.EndReadField();
        }
        if (version >= 200) {
            camera->SetBackgroundMediaName(file.ReadStringField("Media", ""));
        } else {
            for (const char* field : {"BackgroundTexture", "VideoClipTexture"})
                if (file.BeginReadField(field)) {
                    camera->SetBackgroundFileName(file.ReadString());
                    file.EndReadField();
                }
        }
        SetNamed(*camera, "ViewFrustumBackPlaneMode", file.ReadIntField("ViewFrustumPlane", 2));
        SetNamed(*camera, "ShowFrontplate", file.ReadIntField("ForegroundTransparent", 1) != 0);
        SetNamed(*camera, "BackgroundAlphaTreshold", file.ReadDoubleField("BackgroundTreshold", 0.5));
        const int display = file.ReadIntField("DisplayMode", 6);
        static constexpr const char* kDisplayBits[] = {"BackPlateFitImage", "BackPlateCenter", "BackPlateKeepRatio",
                                                       "BackPlateCrop"};
        for (int bit = 0; bit < 4; ++bit) SetNamed(*camera, kDisplayBits[bit], (display >> bit & 1) != 0);
        SetNamed(*camera, "BackPlaneDistance", file.ReadDoubleField("ViewFrustumPlaneDistance", 100.0));
        SetNamed(*camera, "BackPlaneDistanceMode", file.ReadIntField("ViewFrustumPlaneDistanceMode", 0));
        struct Flag {
            const char* field;
            const char* property;
            int fallback;
        };
        static constexpr Flag kFlags[] = {
            {"ViewLookAt", "ViewCameraToLookAt", 1},  {"ViewFrustum", "ViewFrustumNearFarPlane", 0},
            {"ShowGrid", "ShowGrid", 1},              {"ShowAzimut", "ShowAzimut", 1},
            {"ShowName", "ShowName", 1},              {"ShowTimeCode", "ShowTimeCode", 0},
            {"DisplaySafeArea", "DisplaySafeArea", 0},
        };
        for (const Flag& flag : kFlags)
            SetNamed(*camera, flag.property, file.ReadIntField(flag.field, flag.fallback) != 0);
        SetNamed(*camera, "SafeAreaDisplayStyle", file.ReadIntField("SafeAreaStyle", 1));
        SetNamed(*camera, "DisplaySafeAreaOnRender", file.ReadIntField("DisplaySafeAreaOnRender", 0) != 0);
    }
    SetNamed(*camera, "ShowInfoOnMoving", file.ReadIntField("ShowInfoOnMoving", 1) != 0);
    SetNamed(*camera, "ShowAudio", file.ReadIntField("ShowAudio", 0) != 0);
    static constexpr double kBlack[3] = {0.0, 0.0, 0.0};
    static constexpr double kGreen[3] = {0.0, 1.0, 0.0};
    static constexpr double kGrey[3] = {0.3, 0.3, 0.3};
    if (legacy) {
        file.ReadDouble3Field("BackGroundColor", values, kBlack);
        SetVector3(*camera, "BackgroundColor", values);
    }
    file.ReadDouble3Field("AudioColor", values, kGreen);
    SetVector3(*camera, "AudioColor", values);
    SetNamed(*camera, "OrthoZoom", file.ReadDoubleField("CameraOrthoZoom", 1.0));
    if (!legacy) return true;
    SetNamed(*camera, "UseFrameColor", file.ReadIntField("UseFrameColor", 0) != 0);
    file.ReadDouble3Field("FrameColor", values, kGrey);
    SetVector3(*camera, "FrameColor", values);
    if (file.BeginReadField("CameraAndLens")) {
        if (file.BeginReadBlock()) {
            if (file.BeginReadField("DepthOfField")) {
                SetNamed(*camera, "UseDepthOfField", file.ReadInt() != 0);
                SetNamed(*camera, "FocusSource", file.ReadInt());
                SetNamed(*camera, "FocusAngle", file.ReadDouble());
                SetNamed(*camera, "FocusDistance", file.ReadDouble());
                file.EndReadField();
            }
            if (file.BeginReadField("Antialiasing")) {
                SetNamed(*camera, "UseAntialiasing", file.ReadInt() != 0);
                SetNamed(*camera, "AntialiasingMethod", file.ReadInt());
                SetNamed(*camera, "AntialiasingIntensity", file.ReadDouble());
                file.EndReadField();
            }
            if (file.BeginReadField("OverSampling")) {
                SetNamed(*camera, "FrameSamplingCount", file.ReadInt());
                SetNamed(*camera, "FrameSamplingType", file.ReadInt());
                SetNamed(*camera, "UseAccumulationBuffer", file.ReadInt() != 0);
                file.EndReadField();
            }
            SetNamed(*camera, "UseRealTimeDOFAndAA", file.ReadIntField("UseOverSamplingTime", 1) == 0);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    return true;
}

// ---- Meshes -----------------------------------------------------------------------------------

bool QelNativeReader5::ReadMesh(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    const int geometryVersion = file.ReadIntField("GeometryVersion", 0);
    QelReadNativeControlPoints(file, mesh);
    QelReadNativePolygonIndex(file, mesh);
    if (!file.IsNestedSceneMode()) {
        ReadLayers(mesh);
        ReadLinkList(mesh);
        ReadShapeList(mesh);
    } else {
        ReadLegacyNormals5(mesh);
        ReadLegacyPolygonGroups5(mesh);
        ReadLegacyVertexColors5(mesh);
        ReadMaterialList5(mesh);
        ReadTextureList5(mesh);
        ReadLinkList(mesh);
        ReadShapeList(mesh);
        ReadGeometryLayers5(mesh);
        ReadLegacyMaterials5(mesh);
        ReadLegacyTextureIds5(mesh);
        ReadLegacyUVs5(mesh);
        if (geometryVersion <= 123) FixLegacyTextures5(mesh);
        CheckLegacyTextureIndices5(mesh);
    }
    QelCheckNativeMeshTopology(mesh, mStatus);
    QelCheckNativeLayerElements(mesh, mStatus);
    return true;
}

namespace {

QelLayer* FirstLayer(QelMesh* mesh)
{
    if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    return mesh->GetLayer(0);
}

} // namespace

void QelNativeReader5::ReadLegacyNormals5(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Normals")) return;
    int count = 0;
    QelNativeNumbers<double> numbers;
    const double* values = numbers.Read(file, count);
    const int normals = count / 3;
    QelLayer* layer = FirstLayer(mesh);
    QelLayerElementNormal* element = layer ? layer->GetNormals() : nullptr;
    if (layer && !element) {
        element = QelLayerElementNormal::Create(mesh, "");
        layer->SetNormals(element);
    }
    QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
    if (direct) {
        element->SetMappingMode(normals != mesh->GetControlPointsCount() ? QelMappingMode::ByPolygonVertex
                                                                         : QelMappingMode::ByControlPoint);
        element->SetReferenceMode(QelReferenceMode::Direct);
        direct->Resize(normals);
        for (int i = 0; i < normals && direct->GetCount() == normals; ++i)
            direct->SetAt(i, QelVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], 0.0));
    }
    file.EndReadField();
}

void QelNativeReader5::ReadLegacyPolygonGroups5(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    const int polygons = mesh->GetPolygonCount();
    int count = 0;
    const int* values = nullptr;
    QelNativeNumbers<int> numbers;
    const bool present = file.BeginReadField("PolygonGroup");
    if (present) values = numbers.Read(file, count);
    if (present && count == polygons && polygons > 0) {
        QelLayer* layer = FirstLayer(mesh);
        QelLayerElementPolygonGroup* element = layer ? layer->GetPolygonGroups() : nullptr;
        if (layer && !element) {
            element = QelLayerElementPolygonGroup::Create(mesh, "");
            layer->SetPolygonGroups(element);
        }
        QelLayerElementArray* index = element ? element->GetIndexArray() : nullptr;
        if (index) {
            element->SetReferenceMode(QelReferenceMode::Index);
            element->SetMappingMode(QelMappingMode::ByPolygon);
            index->Resize(polygons);
            for (int p = 0; p < polygons && index->GetCount() == polygons; ++p) index->SetAt(p, values[p]);
        }
    }
    if (present) file.EndReadField();
}

void QelNativeReader5::ReadLegacyVertexColors5(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("VertexColorInfo")) return;
    QelLayer* layer = FirstLayer(mesh);
    QelLayerElementVertexColor* element = layer ? layer->GetVertexColors() : nullptr;
    if (layer && !element) {
        element = QelLayerElementVertexColor::Create(mesh, "");
        layer->SetVertexColors(element);
    }
    QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
    QelLayerElementArray* index = element ? element->GetIndexArray() : nullptr;
    if (direct && index && file.BeginReadBlock()) {
        file.ReadIntField("Version", 0);
        const QelString mapping = file.ReadStringField("MappingInformationType", "");
        if (file.BeginReadField("Colors")) {
            int count = 0;
            QelNativeNumbers<double> numbers;
            const double* values = numbers.Read(file, count);
            const int colors = count / 4;
            direct->Resize(colors);
            for (int i = 0; i < colors && direct->GetCount() == colors; ++i)
                direct->SetAt(i, QelColor(values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]));
            file.EndReadField();
        }
        if (file.BeginReadField("ColorIndex")) {
            QelNativeLayerReading(file, GetManager(), 5).ReadIntArrayInto(index);
            file.EndReadField();
        }
        file.EndReadBlock();
        // What the mapping asks for must be there, else the element stays empty.
        bool valid = direct->GetCount() > 0;
        const bool indexed = index->GetCount() > 0;
        element->SetReferenceMode(indexed ? QelReferenceMode::IndexToDirect : QelReferenceMode::Direct);
        const int held = indexed ? index->GetCount() : direct->GetCount();
        if (mapping == "ByVertice") {
            element->SetMappingMode(QelMappingMode::ByControlPoint);
            valid = valid && held == mesh->GetControlPointsCount();
        } else if (mapping == "ByPolygonVertex") {
            element->SetMappingMode(QelMappingMode::ByPolygonVertex);
            valid = valid && held == mesh->GetPolygonVertexCount();
        } else {
            valid = false;
        }
        if (!valid) {
            direct->Resize(0);
            index->Resize(0);
        }
    }
    file.EndReadField();
}

void QelNativeReader5::ReadLegacyMaterials5(QelMesh* mesh)
{
    QelNativeFile& file = *GetFile();
    if (file.BeginReadField("MaterialAssignation")) {
        const QelString mapping = file.ReadString();
        if (mapping == "ByVertice") mesh->InitMaterialIndices(int(QelMappingMode::ByControlPoint));
        else if (mapping == "ByPolygon") mesh->InitMaterialIndices(int(QelMappingMode::ByPolygon));
        else if (mapping == "AllSame") mesh->InitMaterialIndices(int(QelMappingMode::AllSame));
        file.EndReadField();
        // The node's textures follow the materials: by polygon or all the same.
        if (!mState->legacyTextures.empty()) {
            const bool byPolygon = QelString(file.ReadStringField("TextureMode", "")) == "ByPolygon";
            mesh->InitTextureIndices(byPolygon ? int(QelMappingMode::ByPolygon) : int(QelMappingMode::AllSame),
                                     QelLayer::kFirstChannel);
        }
    }
    if (!file.BeginReadField("Materials")) return;
    QelLayer* layer = FirstLayer(mesh);
    QelLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    if (layer && !element) {
        element = QelLayerElementMaterial::Create(mesh, "");
        layer->SetMaterials(element);
    }
    if (element) {
        const QelReferenceMode reference = element->GetReferenceMode();
        if (reference != QelReferenceMode::Direct)
            QelNativeLayerReading(file, GetManager(), 5).ReadIntArrayInto(element->GetIndexArray());
        QelLayerElementArray* direct = element->GetDirectArray();
        if (reference == QelReferenceMode::IndexToDirect && (!direct || direct->GetCount() == 0)) {
            layer->SetMaterials(nullptr);
            mesh->ForgetElement(element);
            element->Destroy();
        }
    }
    file.EndReadField();
}

// ---- Gobos ------------------------------------------------------------------------------------

void QelNativeReader5::ReadGobos(QelScene* scene)
{
    QelNativeFile& file = *GetFile();
    struct Gobo {
        QelString name;
        QelString path;
        bool draw[3];
    };
    std::vector<Gobo> gobos;
    while (file.BeginReadField("Gobo")) {
        if (file.BeginReadBlock()) {
            Gobo gobo{WithoutPrefix5(QelString(file.ReadStringField("GoboName", ""))),
                      QelString(file.ReadStringField("GoboPath", "")), {false, false, false}};
            if (file.BeginReadField("DrawComponent")) {
                const int count = file.GetValueCount();
                for (int i = 0; i < 3 && i < count; ++i) gobo.draw[i] = file.ReadInt() != 0;
                file.EndReadField();
            }
            gobos.push_back(gobo);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    QelNode* root = scene->GetRootNode();
    while (file.BeginReadField("LightGobo")) {
        const QelString lightName = WithoutPrefix5(QelString(file.ReadString()));
        const QelString goboName = WithoutPrefix5(QelString(file.ReadString()));
        QelNode* node = root ? root->FindChild(lightName, true) : nullptr;
        QelLight* light = node ? node->GetLight() : nullptr;
        const Gobo* gobo = nullptr;
        for (const Gobo& candidate : gobos)
            if (candidate.name == goboName) {
                gobo = &candidate;
                break;
            }
        if (light && gobo) {
            light->FileName.Set(gobo->path);
            light->DrawGroundProjection.Set(gobo->draw[0]);
            light->DrawVolumetricLight.Set(gobo->draw[1]);
            light->DrawFrontFacingVolumetricLight.Set(gobo->draw[2]);
        }
        file.EndReadField();
    }
}

// ---- Legacy per-geometry lists ----------------------------------------------------------------

void QelNativeReader5::ReadMaterialList5(QelLayerContainer* geometry)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager || !GetImpl()->GetRecordOption("Import|AdvOptGrp|FileFormat|Qel|Material", true)) return;
    while (file.BeginReadField("Material")) {
        QelSurfacePhong* material = QelSurfacePhong::Create(manager, "");
        if (material && ReadMaterial(material)) {
            geometry->AddMaterial(material, 0, nullptr, true);
            if (QelScene* scene = GetImpl()->targetScene) scene->GetRootProperty().ConnectSourceObject(material);
        } else if (material) {
            material->Destroy();
        }
        file.EndReadField();
    }
}

void QelNativeReader5::ReadTextureList5(QelLayerContainer*)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager || !GetImpl()->GetRecordOption("Import|AdvOptGrp|FileFormat|Qel|Texture", true)) return;
    while (file.BeginReadField("Texture")) {
        QelFileTexture* texture = QelFileTexture::Create(manager, "");
        if (texture && ReadTexture(texture)) {
            mState->legacyTextures.push_back(texture);
            if (QelScene* scene = GetImpl()->targetScene) scene->GetRootProperty().ConnectSourceObject(texture);
        } else if (texture) {
            texture->Destroy();
        }
        file.EndReadField();
    }
}
