#include "sdk/formats/native/QelNativeRecordReading.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementCheck.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelContainer.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"

bool QelCloseNativeReaderFile(QelNativeFile*& file, QelFile*& callerFile, int64_t callerFilePosition)
{
    const bool closed = file->CloseProject();
    QelDelete(file);
    file = nullptr;
    if (callerFile && callerFile->IsOpen()) callerFile->Seek(callerFilePosition, 0);
    callerFile = nullptr;
    return closed;
}

void QelReadNativeDocumentMetaData(QelNativeFile& file, QelDocumentInfo& info)
{
    if (!file.BeginReadField("MetaData")) return;
    if (file.BeginReadBlock()) {
        file.ReadIntField("Version", 0);
        file.ReadStringField("Title", info.Title);
        file.ReadStringField("Subject", info.Subject);
        file.ReadStringField("Author", info.Author);
        file.ReadStringField("Keywords", info.Keywords);
        file.ReadStringField("Revision", info.Revision);
        file.ReadStringField("Comment", info.Comment);
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelCountNativeObjectTypes(QelNativeFile& file, QelFileStatistics& statistics, bool readVersion)
{
    if (!file.BeginReadField("Definitions")) return;
    if (file.BeginReadBlock()) {
        if (readVersion) file.ReadIntField("Version", 0);
        while (file.BeginReadField("ObjectType")) {
            const QelString word = file.ReadString();
            int count = 0;
            if (file.BeginReadBlock()) {
                count = file.ReadIntField("Count", 0);
                file.EndReadBlock();
            }
            statistics.AddItem(word, count);
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelConnectNativeLink(QelObject& source, const QelProperty& sourceProperty, QelObject& destination,
                          const QelProperty& destinationProperty)
{
    QelProperty target = destinationProperty.IsValid() ? destinationProperty : destination.GetRootProperty();
    if (sourceProperty.IsValid()) {
        if (!target.IsConnectedSourceProperty(sourceProperty)) target.ConnectSourceProperty(sourceProperty);
    } else if (!target.IsConnectedSourceObject(&source)) {
        target.ConnectSourceObject(&source);
    }
}

bool QelCheckNativePassword(QelNativeFile* file, const char* password, QelStatus* status)
{
    if (!file->IsPasswordProtected() || file->CheckPassword(password)) return true;
    if (status) status->SetCode(kQelStatusPasswordError, "Wrong password");
    return false;
}

// ---- Checks -----------------------------------------------------------------------------------

void QelCheckNativeMeshTopology(QelMesh* mesh, QelStatus* status)
{
    // A corner that names no control point, or an edge that names no corner, would send every
    // user of the mesh outside its arrays: such a mesh keeps its points but loses that topology.
    if (!mesh) return;
    int bad = -1;
    if (!mesh->ValidatePolygonVertices(&bad)) {
        if (status)
            status->SetCode(kQelStatusFailure, "Polygon vertex %d of %s names no control point", bad, mesh->GetName());
        mesh->ClearPolygons();
        mesh->SetEdgeCount(0);
    }
    const int corners = mesh->GetPolygonVertexCount();
    for (int i = 0; i < mesh->GetEdgeCount(); ++i) {
        const int start = mesh->GetEdgeStart(i);
        if (start >= 0 && start < corners) continue;
        if (status) status->SetCode(kQelStatusFailure, "Edge %d of %s names no polygon vertex", i, mesh->GetName());
        mesh->SetEdgeCount(0);
        break;
    }
}

void QelCheckNativeLayerElements(QelLayerContainer* geometry, QelStatus* status)
{
    if (!geometry) return;
    struct Context {
        QelStatus* status;
        const char* geometry;
    } context{status, geometry->GetName()};
    auto report = [](void* data, const QelLayerElement& element) {
        const Context* c = static_cast<const Context*>(data);
        if (!c->status) return;
        c->status->SetCode(kQelStatusFailure, "Layer element %s of %s does not match its mapping",
                           element.GetName()[0] ? element.GetName() : "(unnamed)", c->geometry);
    };
    QelDropMismatchedLayerElements(geometry, report, &context);
}

void QelCheckNativeDeformerIndices(QelScene* scene, QelStatus* status)
{
    // Index-weight pairs that name no control point of the skinned geometry are dropped, so that
    // skinning never reads past the geometry's points.
    if (!scene) return;
    auto keepInside = [status](const char* owner, int* indices, double* weights, int count, int points) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (indices[i] < 0 || indices[i] >= points) continue;
            indices[kept] = indices[i];
            if (weights) weights[kept] = weights[i];
            ++kept;
        }
        if (kept < count && status)
            status->SetCode(kQelStatusFailure, "%s: %d indices name no control point", owner, count - kept);
        return kept;
    };
    // Skins are found through the geometry they deform, members of the scene or not.
    for (int g = 0; g < scene->GetGeometryCount(); ++g) {
        const QelGeometry* geometry = scene->GetGeometry(g);
        if (!geometry) continue;
        for (int d = 0; d < geometry->GetDeformerCount(kQelDeformerSkin); ++d) {
            QelSkin* skin = static_cast<QelSkin*>(geometry->GetDeformer(d, kQelDeformerSkin));
            if (!skin) continue;
            const int points = geometry->GetControlPointsCount();
            for (int c = 0; c < skin->GetClusterCount(); ++c) {
                QelCluster* cluster = skin->GetCluster(c);
                if (!cluster || cluster->GetIndexCount() == 0) continue;
                const int kept = keepInside(cluster->GetName(), cluster->GetIndexes(), cluster->GetWeights(),
                                            cluster->GetIndexCount(), points);
                if (kept < cluster->GetIndexCount()) cluster->SetIndexCount(kept);
            }
            const int blended = skin->GetControlPointIndicesCount();
            if (blended == 0) continue;
            const int kept = keepInside(skin->GetName(), skin->GetControlPointIndices(),
                                        skin->GetControlPointBlendWeights(), blended, points);
            if (kept < blended) skin->SetControlPointIWCount(kept);
        }
    }
}

// ---- Model and node-attribute fields ----------------------------------------------------------

namespace {

double ClampColorComponent(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

void SetRecordDouble3(QelProperty& property, const double values[3])
{
    const QelDouble3 value(values[0], values[1], values[2]);
    property.Set(&value, kQelValueVector, true);
}

} // namespace

void QelReadNativeModelShading(QelNativeFile& file, QelNode* node)
{
    node->SetShadingMode(0);
    if (!file.BeginReadField("Shading")) return;
    static constexpr char kLetters[] = {'W', 'F', 'Y', 'T', 'U'};
    const char letter = file.ReadChar();
    for (int i = 0; i < 5; ++i)
        if (letter == kLetters[i]) node->SetShadingMode(i + 1);
    file.EndReadField();
}

void QelReadNativeModelCulling(QelNativeFile& file, QelNode* node)
{
    const QelString word = file.ReadStringField("Culling", "");
    node->SetCullingMode(word == "CullingOnCCW" ? 1 : word == "CullingOnCW" ? 2 : 0);
}

void QelReadNativeModelTargetRotations(QelNativeFile& file, QelNode* node)
{
    static constexpr double kZero[3] = {0.0, 0.0, 0.0};
    double values[3];
    file.ReadDouble3Field("PostTargetRotation", values, kZero);
    node->SetPostTargetRotation(QelVector4(values[0], values[1], values[2], 0.0));
    file.ReadDouble3Field("UpTargetRotation", values, kZero);
    node->SetTargetUpVector(QelVector4(values[0], values[1], values[2], 0.0));
}

void QelReadNativeNullFields(QelNativeFile& file, QelNull* null)
{
    if (file.BeginReadField("Properties")) {
        if (file.BeginReadBlock()) {
            if (file.BeginReadField("Size")) {
                null->Size.Set(file.ReadDouble());
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
}

void QelReadNativeSkeletonFields(QelNativeFile& file, QelSkeleton* skeleton)
{
    const int type = skeleton->GetSkeletonType();
    if (type == 3) return;
    if (type == 1 && file.BeginReadField("LimbLength")) {
        skeleton->LimbLength.Set(file.ReadDouble());
        file.EndReadField();
    }
    const bool hasProperties = file.GetFieldInstanceCount("Properties") > 0;
    if (file.BeginReadField("Properties")) {
        if (file.BeginReadBlock()) {
            if (file.BeginReadField("Size")) {
                skeleton->Size.Set(file.ReadDouble());
                file.EndReadField();
            }
            double color[3];
            if (type != 0 && file.ReadDouble3Field("Color", color))
                skeleton->SetLimbNodeColor(QelColor(color[0], color[1], color[2]));
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    if (type == 2 && !hasProperties && file.BeginReadField("Size")) {
        skeleton->Size.Set(file.ReadDouble() * 100.0);
        file.EndReadField();
    }
}

void QelReadNativeMarkerFields(QelNativeFile& file, QelMarker* marker, bool pulls)
{
    const QelDouble3 current = marker->Color.Get<QelDouble3>();
    double color[3] = {ClampColorComponent(current[0]), ClampColorComponent(current[1]), ClampColorComponent(current[2])};
    if (file.BeginReadField("Properties")) {
        if (file.BeginReadBlock()) {
            const int look = file.ReadIntField("Look", marker->Look.Get<int>());
            const double size = file.ReadDoubleField("Size", marker->Size.Get<double>());
            file.ReadDouble3Field("Color", color, color);
            double pivot[3];
            if (file.ReadDouble3Field("IKPivot", pivot)) SetRecordDouble3(marker->IKPivot, pivot);
            const bool showLabel = file.ReadIntField("ShowLabel", marker->ShowLabel.Get<bool>() ? 1 : 0) != 0;
            marker->Look.Set(look);
            marker->Size.Set(size);
            marker->ShowLabel.Set(showLabel);
            file.EndReadBlock();
        }
        file.EndReadField();
    } else {
        bool found = false;
        while (!found && file.BeginReadField("Channel")) {
            if (QelObject::StripPrefix(file.ReadString()) == "Color" && file.BeginReadBlock()) {
                found = true;
                while (file.BeginReadField("Channel")) {
                    const QelString axis = file.ReadString();
                    const int component = axis == "X" ? 0 : axis == "Y" ? 1 : axis == "Z" ? 2 : -1;
                    if (component >= 0 && file.BeginReadBlock()) {
                        color[component] = file.ReadDoubleField("Default", color[component]);
                        file.EndReadBlock();
                    }
                    file.EndReadField();
                }
                file.EndReadBlock();
            }
            file.EndReadField();
        }
        file.RewindBlock();
    }
    SetRecordDouble3(marker->Color, color);
    if (marker->GetType() == 3) {
        const double reachTranslation = file.ReadDoubleField("IKReachTranslation", 0.0);
        const double reachRotation = file.ReadDoubleField("IKReachRotation", 0.0);
        const double pull = pulls ? file.ReadDoubleField("IKPull", 0.0) : 0.0;
        const double pullHips = pulls ? file.ReadDoubleField("IKPullHips", 0.0) : 0.0;
        // The values land only on properties that exist: the missing ones are made first.
        struct IkProperty {
            const char* name;
            QelStandardDataType type;
        };
        static constexpr IkProperty kIkProperties[] = {{"IK Reach Translation", kQelDataTypeIKReachTranslation},
                                                       {"IK Reach Rotation", kQelDataTypeIKReachRotation},
                                                       {"IK Pull", kQelDataTypeNumber},
                                                       {"IK Pull Hips", kQelDataTypeNumber}};
        for (const IkProperty& ik : kIkProperties) {
            if (!pulls && ik.type == kQelDataTypeNumber) continue;
            if (marker->FindProperty(ik.name).IsValid()) continue;
            QelProperty made = QelProperty::Create(marker, QelGetStandardDataType(ik.type), ik.name, "");
            made.ModifyFlag(kQelPropertyFlagAnimatable, true);
        }
        marker->SetIKReachTranslationValue(reachTranslation);
        marker->SetIKReachRotationValue(reachRotation);
        if (pulls) {
            marker->SetIKPullValue(pull);
            marker->SetIKPullHipsValue(pullHips);
        }
    }
}

void QelReadNativeCameraFields(QelNativeFile& file, QelCamera* camera)
{
    file.ReadIntField("Version", 0);
    double values[3];
    if (file.ReadDouble3Field("Position", values)) SetRecordDouble3(camera->Position, values);
    if (file.ReadDouble3Field("Up", values)) SetRecordDouble3(camera->UpVector, values);
    if (file.ReadDouble3Field("LookAt", values)) SetRecordDouble3(camera->InterestPosition, values);
    camera->ShowInfoOnMoving.Set(file.ReadBoolField("ShowInfoOnMoving", true));
    camera->ShowAudio.Set(file.ReadBoolField("ShowAudio", false));
    static constexpr double kAudioGreen[3] = {0.0, 1.0, 0.0};
    file.ReadDouble3Field("AudioColor", values, kAudioGreen);
    SetRecordDouble3(camera->AudioColor, values);
    camera->OrthoZoom.Set(file.ReadDoubleField("CameraOrthoZoom", 1.0));
}


// ---- Materials --------------------------------------------------------------------------------

void QelUpgradeNativeLegacyMaterial(QelSurfaceMaterial* material)
{
    // Files before 1.2 of the record kept colours in properties of other names, at full factor.
    struct Colour {
        const char* source;
        QelProperty QelSurfaceLambert::*color;
        QelProperty QelSurfaceLambert::*factor;
    };
    static constexpr Colour kLambert[] = {
        {"Emissive", &QelSurfaceLambert::EmissiveColor, &QelSurfaceLambert::EmissiveFactor},
        {"Ambient", &QelSurfaceLambert::AmbientColor, &QelSurfaceLambert::AmbientFactor},
        {"Diffuse", &QelSurfaceLambert::DiffuseColor, &QelSurfaceLambert::DiffuseFactor},
    };
    QelSurfaceLambert* lambert = QelCast<QelSurfaceLambert>(material);
    if (!lambert) return;
    for (const Colour& colour : kLambert) {
        const QelProperty source = lambert->FindProperty(colour.source);
        if (!source.IsValid()) continue;
        (lambert->*colour.color).Set(source.Get<QelDouble3>());
        (lambert->*colour.factor).Set(1.0);
    }
    const QelProperty opacity = lambert->FindProperty("Opacity");
    if (opacity.IsValid()) lambert->TransparencyFactor.Set(1.0 - opacity.Get<double>());
    QelSurfacePhong* phong = QelCast<QelSurfacePhong>(material);
    if (!phong) return;
    const QelProperty specular = phong->FindProperty("Specular");
    if (specular.IsValid()) {
        phong->SpecularColor.Set(specular.Get<QelDouble3>());
        phong->SpecularFactor.Set(1.0);
    }
    const QelProperty shininess = phong->FindProperty("Shininess");
    if (shininess.IsValid()) phong->ShininessExponent.Set(shininess.Get<double>());
    const QelProperty reflectivity = phong->FindProperty("Reflectivity");
    if (reflectivity.IsValid()) phong->ReflectionFactor.Set(reflectivity.Get<double>());
}

// ---- Selection nodes and binding tables ---------------------------------------------------------

void QelReadNativeSelectionNodeFields(QelNativeFile& file, QelSelectionNode* node)
{
    file.ReadStringField("Node", "");
    node->IsTheNodeInSet = file.ReadBoolField("IsTheNodeInSet", false);
    struct IndexList {
        const char* field;
        QelArray<int> QelSelectionNode::*list;
    };
    static constexpr IndexList kLists[] = {{"VertexIndexArray", &QelSelectionNode::VertexIndexArray},
                                           {"EdgeIndexArray", &QelSelectionNode::EdgeIndexArray},
                                           {"PolygonIndexArray", &QelSelectionNode::PolygonIndexArray}};
    for (const IndexList& list : kLists) {
        if (!file.BeginReadField(list.field)) continue;
        // Each value of the field, an int or an array of ints, is appended.
        while (file.GetRemainingValueCount() > 0) {
            const char type = file.GetValueType();
            if (type == 'i' || type == 'a') {
                int count = 0;
                const int* values = file.ReadArrayInt(count);
                for (int i = 0; i < count; ++i) (node->*list.list).Add(values[i]);
                if (count == 0) file.ReadInt();
            } else {
                (node->*list.list).Add(file.ReadInt());
            }
        }
        file.EndReadField();
    }
}

void QelReadNativeBindingEntries(QelNativeFile& file, QelBindingTableBase* table)
{
    while (file.BeginReadField("Entry")) {
        const QelString source = file.ReadString();
        const QelString sourceType = file.ReadString();
        const QelString destination = file.ReadString();
        const QelString destinationType = file.ReadString();
        QelBindingTableEntry& entry = table->AddNewEntry();
        entry.SetSource(source);
        entry.SetEntryType(sourceType, true);
        entry.SetDestination(destination);
        entry.SetEntryType(destinationType, false);
        file.EndReadField();
    }
}

// ---- Container templates ----------------------------------------------------------------------

bool QelExtractNativeContainerTemplates(QelNativeFile& file, QelContainer* container, const char* extractFolder,
                                        QelStatus* status)
{
    // Each template goes into the templates folder, one level per "." part of its name but the
    // last; the file layer confines every level to the media folder. Names come from the file: one
    // whose parts are no plain names is refused and nothing of it is written.
    auto extract = [&](const QelString& templateName, QelString& written) {
        const int parts = templateName.GetTokenCount(".");
        const QelString last = parts > 0 ? templateName.GetToken(parts - 1, ".") : templateName;
        const bool plainLast = last.FindOneOf("/\\:") < 0;
        QelString folder = plainLast ? QelString(file.GetTemplateFolderPath(templateName, true)) : QelString();
        if (folder.IsEmpty() && (!plainLast || !QelString(file.GetMediaFolderPath(false)).IsEmpty()) && status)
            status->SetCode(kQelStatusFailure, "Container template name refused (outside the media folder): %s",
                            templateName.Buffer());
        QelString path = last + ".template";
        QelString relative = path;
        const bool done = !folder.IsEmpty() && file.ExtractEmbeddedFile(path, relative, folder, nullptr);
        file.EndReadField();
        if (done) written = path;
        return done;
    };
    if (!file.BeginReadField("Content")) return true;
    // The templates folder lies in the media folder the options name, as other extracted files do.
    file.GetMediaFolderPath(true, extractFolder && *extractFolder ? extractFolder : nullptr);
    QelString path;
    bool result = extract(container->TemplateName.GetString(), path);
    QelContainerTemplate* containerTemplate = container->GetContainerTemplate();
    if (!result || !containerTemplate) return result;
    containerTemplate->ContainerTemplatePath.Set(path);
    QelArray<QelString*> names;
    containerTemplate->ParseTemplateFile(path, names);
    for (int i = 0; i < names.GetCount() && file.BeginReadField("Content"); ++i) {
        QelString written;
        result = extract(*names[i], written);
    }
    names.DestroyItemsAndClear();
    return result;
}

namespace {

// The options a pose scene is read without; each is restored afterwards.
constexpr const char* kPoseSceneReadOptions[] = {
    "Import|AdvOptGrp|FileFormat|Qel|Model",     "Import|AdvOptGrp|FileFormat|Qel|Material",
    "Import|AdvOptGrp|FileFormat|Qel|Texture",   "Import|AdvOptGrp|FileFormat|Qel|Shape",
    "Import|AdvOptGrp|FileFormat|Qel|Gobo",      "Import|AdvOptGrp|FileFormat|Qel|Pivot",
    "Import|AdvOptGrp|FileFormat|Qel|Animation", "Import|AdvOptGrp|FileFormat|Qel|Global_Settings",
};
constexpr int kPoseSceneReadOptionCount = int(sizeof(kPoseSceneReadOptions) / sizeof(kPoseSceneReadOptions[0]));

constexpr int kMaxNestedPoseSceneReadDepth = 16;
thread_local int gNestedPoseSceneReadDepth = 0;

} // namespace

bool QelReadNativeNestedPoseScene(QelManager* manager, QelIOSettings* settings, QelNativeFile& file, QelScene* scene)
{
    if (!scene || gNestedPoseSceneReadDepth >= kMaxNestedPoseSceneReadDepth) return false;
    QelImporter* importer = QelImporter::Create(manager, "");
    if (!importer) return false;
    importer->SetIOSettings(settings);
    bool saved[kPoseSceneReadOptionCount] = {};
    for (int i = 0; i < kPoseSceneReadOptionCount && settings; ++i) {
        saved[i] = settings->GetBoolProp(kPoseSceneReadOptions[i], false);
        settings->SetBoolProp(kPoseSceneReadOptions[i], false);
    }
    const bool legacy = file.IsNestedSceneMode();
    file.SetNestedSceneMode(true);
    ++gNestedPoseSceneReadDepth;
    const bool result = importer->ImportFromNativeFile(scene, &file);
    --gNestedPoseSceneReadDepth;
    file.SetNestedSceneMode(legacy);
    for (int i = 0; i < kPoseSceneReadOptionCount && settings; ++i) settings->SetBoolProp(kPoseSceneReadOptions[i], saved[i]);
    importer->Destroy();
    return result;
}
