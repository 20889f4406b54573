// Texture layers of legacy version-5 meshes, binary and ASCII: "GeometryLayer" records with their
// texture ids and UVs, the mesh's own texture indices and UVs, the texture fix-up of old geometry
// versions, and indices that name nothing.
#include "QelReader6TestSupport.h"

#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"

#include <functional>
#include <string>
#include <vector>

using namespace Reader6;

namespace {

using Reader5Layers = Reader5Test;

void Ints(QelNativeFile& f, const char* name, const std::vector<int>& values)
{
    f.BeginWriteField(name);
    for (int value : values) f.WriteInt(value);
    f.EndWriteField();
}

void Doubles(QelNativeFile& f, const char* name, const std::vector<double>& values)
{
    f.BeginWriteField(name);
    for (double value : values) f.WriteDouble(value);
    f.EndWriteField();
}

void GeometryLayer(QelNativeFile& f, const std::function<void()>& info)
{
    Field(f, "GeometryLayer", [&] { Field(f, "LayerTextureInfo", info); });
}

std::vector<int> Indices(const QelLayerElement* element)
{
    std::vector<int> values;
    QelLayerElementArray* index = element ? element->GetIndexArray() : nullptr;
    for (int i = 0; index && i < index->GetCount(); ++i) values.push_back(index->GetAt<int>(i));
    return values;
}

// The names of the textures an element holds, in order.
std::vector<std::string> Textures(const QelLayerElementTexture* element)
{
    std::vector<std::string> names;
    QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
    for (int i = 0; direct && i < direct->GetCount(); ++i)
        names.push_back(static_cast<QelObject*>(direct->GetAt<void*>(i))->GetName());
    return names;
}

} // namespace

TEST_P(Reader5Layers, TextureLayersIndicesAndUVs)
{
    struct Row {
        const char* what;
        int geometryVersion;
        std::function<void(QelNativeFile&)> fields;
        std::function<void(QelMesh&)> check;
        bool reported;
    };
    const Row rows[] = {
        {"layer records with ids and UVs", 200,
         [](QelNativeFile& f) {
             GeometryLayer(f, [&] {
                 Entry(f, "TextureMode", 6);
                 Entry(f, "TextureBlendMode", 3);
                 Ints(f, "TextureId", {1, 7}); // 7 names no texture: entry 0
                 Entry(f, "UVMode", 8);
                 Entry(f, "UVCount", 3);
                 Doubles(f, "UV", {0, 0, 1, 0, 1, 1, 5, 5});
                 Ints(f, "UVId", {0, 1, 2, 2, 9, 0}); // 9 names no UV: 0
             });
             GeometryLayer(f, [&] {
                 Entry(f, "TextureMode", 2);
                 Entry(f, "TextureId", 0);
                 Entry(f, "UVMode", 3);
                 Entry(f, "UVCount", 9); // more than the field holds
                 Doubles(f, "UV", {0, 0, 1, 0, 1, 1, 0, 1});
             });
         },
         [](QelMesh& mesh) {
             // Layer 0 is the mesh's own; each record adds one.
             ASSERT_EQ(mesh.GetLayerCount(), 3);
             EXPECT_EQ(mesh.GetLayer(0)->GetTextures(14), nullptr);
             const QelLayerElementTexture* first = mesh.GetLayer(1)->GetTextures(14);
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(first->GetMappingMode(), QelMappingMode::ByPolygon);
             EXPECT_EQ(first->GetBlendMode(), 3);
             EXPECT_EQ(Textures(first), std::vector<std::string>({"Stone"}));
             EXPECT_EQ(Indices(first), std::vector<int>({0, 0}));
             const QelLayerElementUV* uvs = mesh.GetLayer(1)->GetUVs(14);
             ASSERT_NE(uvs, nullptr);
             EXPECT_EQ(uvs->GetReferenceMode(), QelReferenceMode::IndexToDirect);
             EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 3);
             EXPECT_EQ(Indices(uvs), std::vector<int>({0, 1, 2, 2, 0, 0}));
             const QelLayerElementTexture* second = mesh.GetLayer(2)->GetTextures(14);
             ASSERT_NE(second, nullptr);
             EXPECT_EQ(second->GetMappingMode(), QelMappingMode::AllSame);
             EXPECT_EQ(Textures(second), std::vector<std::string>({"Wood"}));
             const QelLayerElementUV* flat = mesh.GetLayer(2)->GetUVs(14);
             ASSERT_NE(flat, nullptr);
             EXPECT_EQ(flat->GetMappingMode(), QelMappingMode::ByControlPoint);
             EXPECT_EQ(flat->GetDirectArray()->GetCount(), 4);
         },
         false},
        {"the mesh's own indices and UVs", 200,
         [](QelNativeFile& f) {
             Entry(f, "MaterialAssignation", "ByPolygon");
             Entry(f, "TextureMode", "ByPolygon");
             Ints(f, "TextureId", {1, 0});
             Field(f, "GeometryUVInfo", [&] {
                 Entry(f, "MappingInformationType", "ByPolygon");
                 Doubles(f, "TextureUV", {0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0});
             });
         },
         [](QelMesh& mesh) {
             const QelLayerElementTexture* textures = mesh.GetLayer(0)->GetTextures(14);
             ASSERT_NE(textures, nullptr);
             EXPECT_EQ(textures->GetMappingMode(), QelMappingMode::ByPolygon);
             EXPECT_EQ(Textures(textures), std::vector<std::string>({"Wood", "Stone"}));
             EXPECT_EQ(Indices(textures), std::vector<int>({1, 0}));
             const QelLayerElementUV* uvs = mesh.GetLayer(0)->GetUVs(14);
             ASSERT_NE(uvs, nullptr);
             EXPECT_EQ(uvs->GetMappingMode(), QelMappingMode::ByPolygonVertex);
             EXPECT_EQ(Indices(uvs), std::vector<int>({0, 1, 2, 3, 4, 5})) << "without indices, one per UV";
         },
         false},
        {"a texture index past the textures", 200,
         [](QelNativeFile& f) {
             Entry(f, "MaterialAssignation", "ByPolygon");
             Entry(f, "TextureMode", "ByPolygon");
             Ints(f, "TextureId", {0, 99});
         },
         [](QelMesh& mesh) { EXPECT_EQ(Indices(mesh.GetLayer(0)->GetTextures(14)), std::vector<int>({0, -1})); },
         true},
        // Old meshes index the node's texture list from every layer: layer 0's element, which the
        // records leave without textures, grows to the texture its index names.
        {"old meshes fill their elements from the node's list", 123,
         [](QelNativeFile& f) {
             for (int id : {1, 0})
                 GeometryLayer(f, [&] {
                     Entry(f, "TextureMode", 2);
                     Entry(f, "TextureId", id);
                 });
             Ints(f, "TextureId", {1});
         },
         [](QelMesh& mesh) {
             const QelLayerElementTexture* own = mesh.GetLayer(0)->GetTextures(14);
             EXPECT_EQ(Textures(own), std::vector<std::string>({"Wood", "Stone"}));
             EXPECT_EQ(Indices(own), std::vector<int>({1}));
             EXPECT_EQ(Textures(mesh.GetLayer(1)->GetTextures(14)), std::vector<std::string>({"Stone"}));
         },
         false},
        {"newer meshes do not", 124,
         [](QelNativeFile& f) {
             for (int id : {1, 0})
                 GeometryLayer(f, [&] {
                     Entry(f, "TextureMode", 2);
                     Entry(f, "TextureId", id);
                 });
             Ints(f, "TextureId", {1});
         },
         [](QelMesh& mesh) { EXPECT_EQ(Indices(mesh.GetLayer(0)->GetTextures(14)), std::vector<int>({-1})); },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Write5(5000, [&](QelNativeFile& f) {
            Model(f, "Box", [&] {
                Entry(f, "GeometryVersion", row.geometryVersion);
                Doubles(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
                Ints(f, "PolygonVertexIndex", {0, 1, -3, 2, 3, -1});
                for (const char* name : {"Texture::Wood", "Texture::Stone"})
                    Field(f, "Texture", [&] { Entry(f, "Media", ""); }, name);
                row.fields(f);
            });
        });
        // The mesh record is read by itself: an import would go on to turn the texture layers
        // into material connections.
        QelStatus readerStatus;
        QelNativeReader5 reader(manager, nullptr, 0, &readerStatus);
        ASSERT_TRUE(reader.OpenFile(path.c_str())) << readerStatus.GetErrorString();
        QelNativeFile* file = reader.GetFile();
        ASSERT_TRUE(file->OpenSection(0));
        file->SetNestedSceneMode(true);
        ASSERT_TRUE(file->BeginReadField("Model"));
        ASSERT_TRUE(file->BeginReadBlock());
        QelMesh* mesh = QelMesh::Create(manager, "Box");
        ASSERT_NE(mesh, nullptr);
        reader.ReadMesh(mesh);
        file->EndReadBlock();
        file->EndReadField();
        ASSERT_GT(mesh->GetLayerCount(), 0);
        row.check(*mesh);
        if (row.reported)
            EXPECT_NE(std::string(readerStatus.GetErrorString()).find("name no texture"), std::string::npos)
                << readerStatus.GetErrorString();
        else
            EXPECT_EQ(readerStatus.GetCode(), 0) << readerStatus.GetErrorString();
        reader.CloseFile();
        mesh->Destroy();
    }
}

INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, Reader5Layers, ::testing::Bool());
