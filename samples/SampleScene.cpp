// Makes the sample scene the viewer opens: a skinned, textured column with a ball on its tip,
// standing on a pedestal on a tiled ground plane, a camera, a spot light with shadows and a point
// light, and two takes ("Sway" bends the column, "Spin" turns it). The scene is built with the SDK
// and written with the version-7 native writer (binary), its two textures generated here and
// embedded in the file.
//   orv_sample_scene <output.qel>
// Exits 0 on success, 1 with a message otherwise.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The column: radius, height above the pedestal, and its rings and segments.
constexpr double kColumnRadius = 18.0;
constexpr double kColumnBase = 20.0;
constexpr double kColumnHeight = 150.0;
constexpr int kColumnRings = 15;
constexpr int kColumnSegments = 20;
// Bone heights (above the ground) of the column's three joints.
constexpr double kBoneHeights[3] = {kColumnBase, kColumnBase + 50.0, kColumnBase + 100.0};

// A mesh under construction: points with a normal and a UV each (mapped by control point).
struct MeshBuilder {
    std::vector<QelVector4> points;
    std::vector<QelVector4> normals;
    std::vector<QelVector2> uvs;
    std::vector<std::vector<int>> polygons;

    int Add(const QelVector4& point, const QelVector4& normal, const QelVector2& uv)
    {
        points.push_back(point);
        normals.push_back(normal);
        uvs.push_back(uv);
        return int(points.size()) - 1;
    }
    // A grid of (columns + 1) x (rows + 1) points from at(u, v) with u, v in [0, 1], as quads.
    template <typename At> void Grid(int columns, int rows, At at, double uvScale = 1.0)
    {
        const int first = int(points.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                const double u = double(c) / columns, v = double(r) / rows;
                QelVector4 point, normal;
                at(u, v, point, normal);
                Add(point, normal, QelVector2(u * uvScale, v * uvScale));
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int a = first + r * (columns + 1) + c;
                polygons.push_back({a, a + 1, a + columns + 2, a + columns + 1});
            }
    }

    QelMesh* Build(QelManager* manager, const char* name) const
    {
        QelMesh* mesh = QelMesh::Create(manager, name);
        mesh->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], int(i));
        for (const std::vector<int>& polygon : polygons) {
            mesh->BeginPolygon();
            for (int v : polygon) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        mesh->CreateLayer();
        QelLayer* layer = mesh->GetLayer(0);
        QelLayerElement* normal = layer->CreateLayerElementOfType(int(QelLayerElementType::Normal));
        normal->SetMappingMode(QelMappingMode::ByControlPoint);
        normal->SetReferenceMode(QelReferenceMode::Direct);
        for (const QelVector4& n : normals) normal->GetDirectArray()->Add<QelVector4>(n);
        QelLayerElement* uv = layer->CreateLayerElementOfType(int(QelLayerElementType::TextureDiffuse), true);
        uv->SetName("map1");
        uv->SetMappingMode(QelMappingMode::ByControlPoint);
        uv->SetReferenceMode(QelReferenceMode::Direct);
        for (const QelVector2& t : uvs) uv->GetDirectArray()->Add<QelVector2>(t);
        QelLayerElement* material = layer->CreateLayerElementOfType(int(QelLayerElementType::Material));
        material->SetMappingMode(QelMappingMode::AllSame);
        material->SetReferenceMode(QelReferenceMode::IndexToDirect);
        material->GetIndexArray()->Add<int>(0);
        return mesh;
    }
};

// A box of the given half sizes standing on y = bottom, six faces with their own points.
void AddBox(MeshBuilder& b, double halfX, double bottom, double height, double halfZ)
{
    const QelVector4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const double half[3] = {halfX, height / 2, halfZ};
    const QelVector4 centre(0, bottom + height / 2, 0, 1);
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {1, -1}) {
            const QelVector4& n = axes[axis];
            const QelVector4& s = axes[(axis + 1) % 3];
            const QelVector4& t = axes[(axis + 2) % 3];
            const double hs = half[(axis + 1) % 3], ht = half[(axis + 2) % 3];
            b.Grid(1, 1, [&](double u, double v, QelVector4& p, QelVector4& normal) {
                // Counter-clockwise seen from outside: swap the in-plane axes on the negative side.
                const double a = (sign > 0 ? u : v) * 2 - 1, c = (sign > 0 ? v : u) * 2 - 1;
                p = centre + n * (sign * half[axis]) + s * (a * hs) + t * (c * ht);
                p.w = 1;
                normal = n * double(sign);
            });
        }
}

// The column: a tube from kColumnBase up, closed by a flat cap.
void AddColumn(MeshBuilder& b)
{
    b.Grid(kColumnSegments, kColumnRings, [](double u, double v, QelVector4& p, QelVector4& normal) {
        const double angle = -2 * kPi * u;
        // A gentle taper towards the top.
        const double radius = kColumnRadius * (1.0 - 0.35 * v);
        p = QelVector4(radius * std::cos(angle), kColumnBase + kColumnHeight * v, radius * std::sin(angle), 1);
        normal = QelVector4(std::cos(angle), 0.12, std::sin(angle), 0);
        normal.Normalize();
    }, 2.0);
    const double top = kColumnBase + kColumnHeight, radius = kColumnRadius * 0.65;
    const int centre = b.Add(QelVector4(0, top, 0, 1), QelVector4(0, 1, 0, 0), QelVector2(0.5, 0.5));
    const int first = int(b.points.size());
    for (int s = 0; s < kColumnSegments; ++s) {
        const double angle = -2 * kPi * s / kColumnSegments;
        b.Add(QelVector4(radius * std::cos(angle), top, radius * std::sin(angle), 1), QelVector4(0, 1, 0, 0),
              QelVector2(0.5 + 0.5 * std::cos(angle), 0.5 + 0.5 * std::sin(angle)));
    }
    for (int s = 0; s < kColumnSegments; ++s) b.polygons.push_back({centre, first + (s + 1) % kColumnSegments, first + s});
}

void AddSphere(MeshBuilder& b, double radius)
{
    b.Grid(24, 16, [radius](double u, double v, QelVector4& p, QelVector4& normal) {
        const double theta = -2 * kPi * u, phi = kPi * (v - 0.5);
        normal = QelVector4(std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta), 0);
        p = normal * radius;
        p.w = 1;
    });
}

// An RGB image: a checker of two colours with darker grout lines.
bool WriteCheckerPng(const std::string& path, int size, int cells, const uint8_t a[3], const uint8_t b[3])
{
    std::vector<uint8_t> pixels(size_t(size) * size * 3);
    const int cell = size / cells;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool odd = ((x / cell) + (y / cell)) % 2 != 0;
            const bool grout = x % cell < 2 || y % cell < 2;
            const uint8_t* colour = odd ? b : a;
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * size + x) * 3 + c] = uint8_t(grout ? colour[c] * 3 / 5 : colour[c]);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(size);
    image.height = uint32_t(size);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

QelSurfacePhong* TexturedMaterial(QelScene* scene, const char* name, const std::string& textureFile,
                                  const QelDouble3& specular, double shininess)
{
    QelManager* manager = scene->GetManager();
    QelSurfacePhong* material = QelSurfacePhong::Create(manager, name);
    scene->AddMember(material);
    material->DiffuseColor.Set(QelDouble3(1, 1, 1));
    material->SpecularColor.Set(specular);
    material->ShininessExponent.Set(shininess);
    if (!textureFile.empty()) {
        QelFileTexture* texture = QelFileTexture::Create(manager, (std::string(name) + "Texture").c_str());
        scene->AddMember(texture);
        texture->SetFileName(textureFile.c_str());
        material->DiffuseColor.ConnectSourceObject(texture);
    }
    return material;
}

QelNode* AddNode(QelScene* scene, QelNode* parent, const char* name, QelNodeAttribute* attribute)
{
    QelNode* node = QelNode::Create(scene->GetManager(), name);
    (parent ? parent : scene->GetRootNode())->AddChild(node);
    if (attribute) node->SetNodeAttribute(attribute);
    return node;
}

QelTime Seconds(double seconds)
{
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

// Keys (seconds, value) on one channel of a node's transform property, cubic between them.
void Animate(QelAnimLayer* layer, QelProperty& property, const char* channel,
             std::initializer_list<std::pair<double, float>> keys)
{
    QelAnimCurve* curve = property.GetCurve(layer, property.GetName().Buffer(), channel, true);
    for (const auto& [seconds, value] : keys) {
        const int index = curve->KeyAdd(Seconds(seconds), QelAnimCurveKey(Seconds(seconds), value));
        curve->KeySetInterpolation(index, 8);
    }
}

QelAnimLayer* Take(QelScene* scene, const char* name, double seconds)
{
    scene->CreateAnimStack(name);
    QelAnimStack* stack = scene->FindAnimStack(name);
    stack->LocalStop.Set(Seconds(seconds));
    stack->ReferenceStop.Set(Seconds(seconds));
    return stack->GetLayer(0);
}

// The skin: each column point is weighted between the two joints nearest its height.
void SkinColumn(QelScene* scene, QelMesh* mesh, QelNode* const bones[3])
{
    QelManager* manager = scene->GetManager();
    QelSkin* skin = QelSkin::Create(manager, "ColumnSkin");
    mesh->AddDeformer(skin);
    QelCluster* clusters[3];
    QelPose* bindPose = QelPose::Create(scene, "BindPose");
    bindPose->SetIsBindPose(true);
    for (int b = 0; b < 3; ++b) {
        clusters[b] = QelCluster::Create(manager, (std::string("Cluster") + bones[b]->GetName()).c_str());
        skin->AddCluster(clusters[b]);
        clusters[b]->SetLink(bones[b]);
        clusters[b]->SetMode(0);
        QelAffineMatrix link;
        link.data[13] = kBoneHeights[b];
        clusters[b]->SetTransformLinkMatrix(link);
        QelMatrix pose;
        pose.data[13] = kBoneHeights[b];
        bindPose->Add(bones[b], pose);
    }
    bindPose->Add(mesh->GetNode(0), QelMatrix());
    for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
        const double y = mesh->GetControlPointAt(i).y;
        // Below the first joint: all its; between two joints: shared linearly; above the last:
        // all the last's.
        if (y <= kBoneHeights[0]) {
            clusters[0]->AddIndexAndWeight(i, 1.0);
        } else if (y >= kBoneHeights[2]) {
            clusters[2]->AddIndexAndWeight(i, 1.0);
        } else {
            const int b = y < kBoneHeights[1] ? 0 : 1;
            const double t = (y - kBoneHeights[b]) / (kBoneHeights[b + 1] - kBoneHeights[b]);
            clusters[b]->AddIndexAndWeight(i, 1.0 - t);
            clusters[b + 1]->AddIndexAndWeight(i, t);
        }
    }
}

// The two texture files, written beside the scene file and embedded in it.
std::string CheckerFile(const std::string& folder) { return folder + "/sample_checker.png"; }
std::string TilesFile(const std::string& folder) { return folder + "/sample_tiles.png"; }

bool BuildScene(QelScene* scene, const std::string& folder)
{
    QelManager* manager = scene->GetManager();
    const std::string checker = CheckerFile(folder);
    const std::string tiles = TilesFile(folder);
    const uint8_t orange[3] = {236, 132, 44}, cream[3] = {250, 236, 200};
    const uint8_t slate[3] = {96, 112, 128}, stone[3] = {150, 160, 168};
    if (!WriteCheckerPng(checker, 256, 8, orange, cream) || !WriteCheckerPng(tiles, 256, 4, slate, stone)) {
        std::fprintf(stderr, "orv_sample_scene: cannot write the textures into %s\n", folder.c_str());
        return false;
    }

    // Ground and pedestal.
    MeshBuilder ground;
    // Half a unit above the viewer's grid, which it hides where it lies; wide enough for the
    // shadows, small enough that the column stands out when the scene is framed.
    ground.Grid(16, 16, [](double u, double v, QelVector4& p, QelVector4& normal) {
        p = QelVector4(-220 + 440 * u, 0.5, 220 - 440 * v, 1);
        normal = QelVector4(0, 1, 0, 0);
    }, 6.0);
    QelNode* groundNode = AddNode(scene, nullptr, "Ground", ground.Build(manager, "GroundMesh"));
    groundNode->AddMaterial(TexturedMaterial(scene, "Tiles", tiles, QelDouble3(0.1, 0.1, 0.1), 8.0));
    MeshBuilder pedestal;
    AddBox(pedestal, 45, 0, kColumnBase, 45);
    QelNode* pedestalNode = AddNode(scene, nullptr, "Pedestal", pedestal.Build(manager, "PedestalMesh"));
    pedestalNode->AddMaterial(TexturedMaterial(scene, "Marble", "", QelDouble3(0.6, 0.6, 0.6), 40.0));

    // The skeleton and the skinned column, the ball riding on the last joint.
    QelNode* bones[3];
    const char* boneNames[3] = {"Root", "Middle", "Tip"};
    QelNode* parent = nullptr;
    for (int b = 0; b < 3; ++b) {
        QelSkeleton* skeleton = QelSkeleton::Create(manager, (std::string(boneNames[b]) + "Bone").c_str());
        skeleton->SetSkeletonType(b == 0 ? kQelSkeletonRoot : kQelSkeletonLimbNode);
        bones[b] = AddNode(scene, parent, boneNames[b], skeleton);
        bones[b]->LclTranslation.Set(QelDouble3(0, b == 0 ? kBoneHeights[0] : kBoneHeights[b] - kBoneHeights[b - 1], 0));
        parent = bones[b];
    }
    MeshBuilder column;
    AddColumn(column);
    QelMesh* columnMesh = column.Build(manager, "ColumnMesh");
    QelNode* columnNode = AddNode(scene, nullptr, "Column", columnMesh);
    columnNode->AddMaterial(TexturedMaterial(scene, "Checker", checker, QelDouble3(0.3, 0.3, 0.3), 20.0));
    SkinColumn(scene, columnMesh, bones);
    MeshBuilder ball;
    AddSphere(ball, 22.0);
    QelNode* ballNode = AddNode(scene, bones[2], "Ball", ball.Build(manager, "BallMesh"));
    ballNode->LclTranslation.Set(QelDouble3(0, kColumnBase + kColumnHeight - kBoneHeights[2] + 18.0, 0));
    QelSurfacePhong* gloss = TexturedMaterial(scene, "Gloss", "", QelDouble3(0.9, 0.9, 0.9), 60.0);
    gloss->DiffuseColor.Set(QelDouble3(0.15, 0.35, 0.85));
    ballNode->AddMaterial(gloss);

    // Camera and lights.
    QelCamera* camera = QelCamera::Create(manager, "SampleCamera");
    camera->InterestPosition.Set(QelDouble3(0, 95, 0));
    camera->FieldOfView.Set(40.0);
    QelNode* cameraNode = AddNode(scene, nullptr, "Camera", camera);
    cameraNode->LclTranslation.Set(QelDouble3(330, 250, 560));
    scene->GetGlobalSettings()->SetDefaultCamera("Camera");

    QelLight* spot = QelLight::Create(manager, "SpotLight");
    spot->LightType.Set(2);
    spot->Intensity.Set(120.0);
    spot->InnerAngle.Set(40.0);
    spot->OuterAngle.Set(70.0);
    spot->CastShadows.Set(true);
    spot->Color.Set(QelDouble3(1.0, 0.97, 0.9));
    QelNode* spotNode = AddNode(scene, nullptr, "Spot", spot);
    spotNode->LclTranslation.Set(QelDouble3(0, 420, 160));
    // Its cone looks down its -Y axis: tilted towards the column.
    spotNode->LclRotation.Set(QelDouble3(21.0, 0, 0));
    QelLight* point = QelLight::Create(manager, "PointLight");
    point->LightType.Set(0);
    point->Intensity.Set(45.0);
    point->Color.Set(QelDouble3(0.55, 0.7, 1.0));
    QelNode* pointNode = AddNode(scene, nullptr, "Fill", point);
    pointNode->LclTranslation.Set(QelDouble3(-220, 160, 120));

    // Takes.
    QelAnimLayer* sway = Take(scene, "Sway", 4.0);
    // Bent from the first frame on, so that a still picture shows the skin at work.
    Animate(sway, bones[1]->LclRotation, "Z", {{0, 15}, {1, -15}, {2, 15}, {3, -15}, {4, 15}});
    Animate(sway, bones[2]->LclRotation, "Z", {{0, 22}, {1, -22}, {2, 22}, {3, -22}, {4, 22}});
    Animate(sway, bones[1]->LclRotation, "X", {{0, 0}, {2, 12}, {4, 0}});
    QelAnimLayer* spin = Take(scene, "Spin", 3.0);
    Animate(spin, bones[0]->LclRotation, "Y", {{0, 0}, {3, 360}});
    Animate(spin, bones[1]->LclRotation, "X", {{0, 0}, {1.5, 18}, {3, 0}});
    Animate(spin, ballNode->LclScaling, "Y", {{0, 1}, {1.5, 1.3f}, {3, 1}});
    scene->ActiveAnimStackName.Set(QelString("Sway"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: orv_sample_scene <output.qel>\n");
        return 1;
    }
    const std::string output = argv[1];
    const size_t slash = output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash);

    QelManager* manager = QelManager::Create();
    QelScene* scene = QelScene::Create(manager, "Sample");
    bool ok = BuildScene(scene, folder);
    if (ok) {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, false);
        // The textures travel inside the file.
        settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
        QelExporter* exporter = QelExporter::Create(manager, "");
        // The extension picks the binary version-7 writer.
        ok = exporter->Initialize(output.c_str(), -1, settings) && exporter->Export(scene);
        if (!ok)
            std::fprintf(stderr, "orv_sample_scene: %s: %s\n", output.c_str(), exporter->GetStatus().GetErrorString());
        exporter->Destroy();
    }
    manager->Destroy();
    // The file carries the textures: the copies beside it are not needed.
    std::remove(CheckerFile(folder).c_str());
    std::remove(TilesFile(folder).c_str());
    return ok ? 0 : 1;
}
