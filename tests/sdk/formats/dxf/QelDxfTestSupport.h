// The DXF tests' fixture: one manager and scene per test, a scratch folder for the drawings a test
// writes, builders of drawing text and small readers of what the reader built.
#pragma once

#include "sdk/core/QelPath.h"
#include "sdk/formats/dxf/QelDxfReader.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace dxf {

using Point = std::array<double, 3>;

inline std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}
inline std::string Pair(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }
inline std::string Pair(int code, int value) { return Pair(code, std::to_string(value)); }
inline std::string Coordinates(int base, const Point& p)
{
    return Pair(base, Number(p[0])) + Pair(base + 10, Number(p[1])) + Pair(base + 20, Number(p[2]));
}

// A LAYER table of (name, colour number) records.
inline std::string Layers(const std::vector<std::pair<std::string, int>>& layers)
{
    std::string text = Pair(0, "SECTION") + Pair(2, "TABLES") + Pair(0, "TABLE") + Pair(2, "LAYER");
    for (const auto& [name, colour] : layers) text += Pair(0, "LAYER") + Pair(2, name) + Pair(70, 0) + Pair(62, colour);
    return text + Pair(0, "ENDTAB") + Pair(0, "ENDSEC");
}

// A 3DFACE; colour 0 leaves code 62 out. A triangle repeats its third corner.
inline std::string Face(const std::string& layer, const std::vector<Point>& corners, int colour = 0)
{
    std::string text = Pair(0, "3DFACE") + Pair(8, layer);
    for (size_t k = 0; k < 4; ++k) text += Coordinates(10 + int(k), corners[k < corners.size() ? k : corners.size() - 1]);
    if (colour != 0) text += Pair(62, colour);
    return text;
}

// A polyface POLYLINE: its points, then its faces by corner numbers (from 1), each face with an
// optional colour (0: none given).
struct PolyFace {
    std::vector<int> corners;
    int colour = 0;
};
inline std::string Polyface(const std::string& layer, const std::vector<Point>& points,
                            const std::vector<PolyFace>& faces, int colour = 0)
{
    std::string text = Pair(0, "POLYLINE") + Pair(8, layer) + Pair(66, 1) + Pair(70, 64) +
                       Pair(71, int(points.size())) + Pair(72, int(faces.size()));
    if (colour != 0) text += Pair(62, colour);
    for (const Point& p : points) text += Pair(0, "VERTEX") + Pair(8, layer) + Coordinates(10, p) + Pair(70, 192);
    for (const PolyFace& face : faces) {
        text += Pair(0, "VERTEX") + Pair(8, layer) + Coordinates(10, {0, 0, 0}) + Pair(70, 128);
        if (face.colour != 0) text += Pair(62, face.colour);
        for (size_t k = 0; k < face.corners.size(); ++k) text += Pair(71 + int(k), face.corners[k]);
    }
    return text + Pair(0, "SEQEND") + Pair(8, layer);
}

inline std::string Insert(const std::string& block, const Point& at = {0, 0, 0}, const Point& scale = {1, 1, 1},
                          double rotation = 0)
{
    std::string text = Pair(0, "INSERT") + Pair(8, "0") + Pair(2, block) + Coordinates(10, at);
    if (scale != Point{1, 1, 1})
        text += Pair(41, Number(scale[0])) + Pair(42, Number(scale[1])) + Pair(43, Number(scale[2]));
    if (rotation != 0) text += Pair(50, Number(rotation));
    return text;
}

struct Block {
    std::string name;
    std::string content;
    Point base = {0, 0, 0};
};
inline std::string Blocks(const std::vector<Block>& blocks)
{
    std::string text = Pair(0, "SECTION") + Pair(2, "BLOCKS");
    for (const Block& block : blocks)
        text += Pair(0, "BLOCK") + Pair(8, "0") + Pair(2, block.name) + Pair(70, 0) + Coordinates(10, block.base) +
                block.content + Pair(0, "ENDBLK") + Pair(8, "0");
    return text + Pair(0, "ENDSEC");
}

// A drawing: a header, the tables and blocks given, the entities, the end.
inline std::string Drawing(const std::string& entities, const std::string& tables = "", const std::string& blocks = "")
{
    return Pair(0, "SECTION") + Pair(2, "HEADER") + Pair(9, "$ACADVER") + Pair(1, "AC1009") + Pair(0, "ENDSEC") +
           tables + blocks + Pair(0, "SECTION") + Pair(2, "ENTITIES") + entities + Pair(0, "ENDSEC") + Pair(0, "EOF");
}

struct ReadOptions {
    int derivation = 0;
    bool weld = true;
    bool referenceNode = false;
};

} // namespace dxf

class DxfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qeldxftest.", folder));
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        if (!folder.empty()) Platform::RemoveFolderTree(folder.c_str());
    }

    std::string PathIn(const std::string& name) const { return folder + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::FILE* file = std::fopen(PathIn(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        ASSERT_EQ(std::fclose(file), 0);
    }

    using Options = dxf::ReadOptions;
    // Writes the text as a drawing and reads it into the scene.
    bool Read(const std::string& text, Options options = {})
    {
        Put("test.dxf", text);
        return ReadFile(PathIn("test.dxf"), options);
    }
    bool ReadFile(const std::string& path, Options options = {})
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetEnumProp(QelDxfReader::kObjectDerivationOption, options.derivation);
        settings->SetBoolProp(QelDxfReader::kWeldVerticesOption, options.weld);
        settings->SetBoolProp(QelDxfReader::kReferenceNodeOption, options.referenceNode);
        QelDxfReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        const bool ok = reader.OpenFile(path.c_str()) && reader.Read(scene);
        settings->Destroy();
        return ok;
    }

    QelNode* Root() const { return scene->GetRootNode(); }
    QelNode* Find(const char* name) const { return Root()->FindChild(name, true); }
    QelMesh* MeshOf(const char* name) const
    {
        QelNode* node = Find(name);
        return node ? node->GetMesh() : nullptr;
    }
    static std::vector<std::string> ChildNames(QelNode* parent)
    {
        std::vector<std::string> names;
        for (int i = 0; i < parent->GetChildCount(); ++i) names.push_back(parent->GetChild(i)->GetName());
        return names;
    }
    static std::vector<std::vector<int>> Polygons(const QelMesh* mesh)
    {
        std::vector<std::vector<int>> polygons;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            polygons.emplace_back();
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v) polygons.back().push_back(mesh->GetPolygonVertex(p, v));
        }
        return polygons;
    }
    static std::vector<std::array<double, 3>> Points(const QelMesh* mesh)
    {
        std::vector<std::array<double, 3>> points;
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
            const QelVector4& p = mesh->GetControlPoints()[i];
            points.push_back({p.x, p.y, p.z});
        }
        return points;
    }
    // The material index of each polygon (-1 without a material element).
    static std::vector<int> MaterialIndices(const QelMesh* mesh)
    {
        std::vector<int> indices;
        QelLayerElementMaterial* element = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetMaterials() : nullptr;
        QelLayerElementArray* array = element ? element->GetIndexArray() : nullptr;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            indices.push_back(array && p < array->GetCount() ? array->GetAt<int>(p) : -1);
        return indices;
    }
    static std::vector<std::string> MaterialNames(QelNode* node)
    {
        std::vector<std::string> names;
        for (int i = 0; i < node->GetMaterialCount(); ++i) names.push_back(node->GetMaterial(i)->GetName());
        return names;
    }
    static std::array<double, 3> Diffuse(QelObject* material)
    {
        const QelDouble3 c = static_cast<QelSurfaceLambert*>(material)->DiffuseColor.Get<QelDouble3>();
        return {c.data[0], c.data[1], c.data[2]};
    }
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> notes;
        QelUserNotification* notification = manager->GetUserNotification();
        QelNotificationEntry* entry = notification ? notification->GetEntry(kQelNotificationFile) : nullptr;
        for (int i = 0; entry && i < entry->GetDetailCount(); ++i) notes.push_back(entry->GetDetail(i)->Buffer());
        return notes;
    }
    void CollectNotes() { ASSERT_NE(QelUserNotification::GetOrCreate(manager, "", ""), nullptr); }
    std::string Status() const { return status.GetErrorString(); }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelStatus status;
    std::string folder;
};
