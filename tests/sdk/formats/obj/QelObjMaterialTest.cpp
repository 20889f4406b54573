#include "QelObjTestSupport.h"

#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/obj/QelObjMaterialLibrary.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";

QelDouble3 Colour(const QelProperty& property) { return property.Get<QelDouble3>(); }

void ExpectColour(const QelProperty& property, double r, double g, double b)
{
    const QelDouble3 c = Colour(property);
    EXPECT_DOUBLE_EQ(c.data[0], r);
    EXPECT_DOUBLE_EQ(c.data[1], g);
    EXPECT_DOUBLE_EQ(c.data[2], b);
}

// The library's record of a name, parsed from text.
struct ParsedLibrary {
    explicit ParsedLibrary(const std::string& text) : bytes(text)
    {
        QelMemoryFile file;
        EXPECT_TRUE(file.Open(bytes.data(), bytes.size()));
        EXPECT_TRUE(library.Read(file));
    }
    std::string bytes;
    QelObjMaterialLibrary library;
};

TEST(ObjMaterialLibrary, StatementsSetTheValuesTheLastOneWinning)
{
    ParsedLibrary parsed("# library\n"
                         "newmtl full\n"
                         "Ka 0.1 0.2 0.3\nKd 1 0 0\nKd 0 1 0\nKs 0.5 0.5 0.5\nNs 12\nillum 1\nd 0.25\n"
                         "newmtl partial\n"
                         "Ka 1 2\nNs\nTr 0.25\nTf 0.2 0.4\n"
                         "newmtl filter\nTf 0.2 0.4 0.6\n"
                         "newmtl cancelled\nd 0.5\nd\n"
                         "newmtl full\nKd 0 0 1\n"); // a second definition is not found
    const QelObjMaterialRecord* full = parsed.library.Find("full");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->hasAmbient);
    EXPECT_EQ(full->ambient[2], 0.3);
    EXPECT_EQ(full->diffuse[1], 1.0);
    EXPECT_EQ(full->diffuse[2], 0.0);
    EXPECT_EQ(full->illumination, 1);
    EXPECT_TRUE(full->hasShininess);
    EXPECT_EQ(full->shininess, 12.0);
    EXPECT_TRUE(full->hasTransparency);
    EXPECT_DOUBLE_EQ(full->transparency, 0.75);

    const QelObjMaterialRecord* partial = parsed.library.Find("partial");
    ASSERT_NE(partial, nullptr);
    EXPECT_FALSE(partial->hasAmbient);
    EXPECT_FALSE(partial->hasShininess);
    EXPECT_EQ(partial->illumination, 2);
    EXPECT_TRUE(partial->hasTransparency); // the short "Tf" changed nothing after "Tr"
    EXPECT_DOUBLE_EQ(partial->transparency, 0.25);
    EXPECT_DOUBLE_EQ(parsed.library.Find("filter")->transparency, 0.6);
    EXPECT_FALSE(parsed.library.Find("cancelled")->hasTransparency);
    EXPECT_EQ(parsed.library.Find("Full"), nullptr);
    EXPECT_EQ(parsed.library.GetMaterialCount(), 4);

    // The last line counts without a line end.
    ParsedLibrary unterminated("newmtl last\r\nmap_Kd end.png");
    ASSERT_NE(unterminated.library.Find("last"), nullptr);
    EXPECT_STREQ(unterminated.library.Find("last")->diffuseMap.Buffer(), "end.png");
}

// Many names sharing their first letters, bytes above 127 among them, each found with its own
// record; a name defined again keeps its first record; near misses find nothing.
TEST(ObjMaterialLibrary, EveryNameOfALargeLibraryFindsItsFirstRecord)
{
    std::string text;
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        names.push_back("mat" + std::to_string(i * 7919 % 1000) + (i % 3 ? "" : "\xc3\xa9"));
        text += "newmtl " + names.back() + "\nNs " + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 500; i += 50) text += "newmtl " + names[size_t(i)] + "\nNs 9999\n";
    ParsedLibrary parsed(text);
    EXPECT_EQ(parsed.library.GetMaterialCount(), 500);
    for (int i = 0; i < 500; ++i) {
        const QelObjMaterialRecord* record = parsed.library.Find(names[size_t(i)].c_str());
        ASSERT_NE(record, nullptr) << names[size_t(i)];
        EXPECT_EQ(record->shininess, double(i)) << names[size_t(i)];
    }
    for (const char* missing : {"mat", "mat1000", "Mat0", "mat0 ", "", "mat7\xc3", "\xff"})
        EXPECT_EQ(parsed.library.Find(missing), nullptr) << missing;
}

TEST(ObjMaterialLibrary, TextureNamesLoseTheirOptions)
{
    const struct {
        const char* rest;
        const char* name;
    } cases[] = {
        {"wood.png", "wood.png"},
        {"  -blendu off -blendv on wood.png  ", "wood.png"},
        {"-o 0.5 0.5 -s 2 tex\\wood grain.jpg", "tex\\wood grain.jpg"},
        {"-o 1 2 3 -bm 0.2 -clamp on -mm 0 1 -texres 512 -imfchan r a.tga", "a.tga"},
        {"-s 2 b.tga", "b.tga"},
        {"-unknown x.png", "-unknown x.png"},
        {"-clamp", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(QelObjMaterialLibrary::TextureFileName(c.rest).Buffer(), c.name) << c.rest;
}

TEST_F(ObjTest, MaterialsComeFromTheLibraryWithTheirClassAndValues)
{
    Put("test.mtl", "newmtl shiny\nKa 0.1 0.1 0.1\nKd 0.2 0.4 0.6\nKs 1 1 1\nNs 30\nd 0.25\n"
                    "newmtl matte\nillum 1\nKd 0.5 0.5 0.5\nKs 1 1 1\nNs 30\nTr 0.25\n"
                    "newmtl Red\nKd 1 0 0\nnewmtl red\nKd 0.5 0 0\n");
    ASSERT_TRUE(Read(std::string(kTriangle) +
                     "mtllib test.mtl\n"
                     "f 1 2 3\n"
                     "usemtl shiny\nf 1 2 3\n"
                     "usemtl matte\nf 3 2 1\n"
                     "usemtl shiny\nf 2 3 1\n"
                     "usemtl Red\nf 1 3 2\n"
                     "usemtl red\nf 1 3 2\n"));
    QelNode* node = Find("default");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetMaterialCount(), 4);
    auto* shiny = QelCast<QelSurfacePhong>(node->GetMaterial(0));
    ASSERT_NE(shiny, nullptr);
    EXPECT_STREQ(shiny->GetName(), "shiny");
    ExpectColour(shiny->AmbientColor, 0.1, 0.1, 0.1);
    ExpectColour(shiny->DiffuseColor, 0.2, 0.4, 0.6);
    EXPECT_EQ(shiny->DiffuseFactor.Get<double>(), 1.0);
    ExpectColour(shiny->SpecularColor, 1, 1, 1);
    EXPECT_EQ(shiny->ShininessExponent.Get<double>(), 30.0);
    ExpectColour(shiny->TransparentColor, 1, 1, 1);
    EXPECT_DOUBLE_EQ(shiny->TransparencyFactor.Get<double>(), 0.75);
    EXPECT_EQ(shiny->GetScene(), scene);

    QelObject* matte = node->GetMaterial(1);
    EXPECT_STREQ(matte->GetName(), "matte");
    EXPECT_NE(QelCast<QelSurfaceLambert>(matte), nullptr);
    EXPECT_EQ(QelCast<QelSurfacePhong>(matte), nullptr);
    EXPECT_DOUBLE_EQ(static_cast<QelSurfaceLambert*>(matte)->TransparencyFactor.Get<double>(), 0.25);
    // Red and red are two materials.
    EXPECT_STREQ(node->GetMaterial(2)->GetName(), "Red");
    EXPECT_STREQ(node->GetMaterial(3)->GetName(), "red");
    ExpectColour(static_cast<QelSurfaceLambert*>(node->GetMaterial(3))->DiffuseColor, 0.5, 0, 0);

    // By polygon; a face before any "usemtl" takes index 0.
    QelLayerElementMaterial* element = node->GetMesh()->GetLayer(0)->GetMaterials();
    EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByPolygon);
    EXPECT_EQ(Items<int>(element->GetIndexArray()), (std::vector<int>{0, 0, 1, 0, 2, 3}));
}

TEST_F(ObjTest, EachGroupNumbersTheMaterialsItSharesWithOthersInTheOrderItsFacesUseThem)
{
    // Groups are built in name order: each starts from none of the materials the groups built
    // before it took, whichever of them it shares.
    Put("shared.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\nnewmtl c\nKd 0 0 1\n");
    ASSERT_TRUE(Read(std::string(kTriangle) +
                     "mtllib shared.mtl\n"
                     "g one\nusemtl a\nf 1 2 3\nusemtl b\nf 1 2 3\nusemtl a\nf 1 2 3\n"
                     "g two\nusemtl c\nf 1 2 3\nusemtl b\nf 1 2 3\n"
                     "g three\nusemtl b\nf 1 2 3\nusemtl c\nf 1 2 3\nusemtl a\nf 1 2 3\n"
                     "g four\nusemtl a\nf 1 2 3\n"
                     "g one\nusemtl c\nf 1 2 3\n"));
    struct Expected {
        const char* group;
        std::vector<std::string> materials;
        std::vector<int> indices;
    };
    const Expected expected[] = {
        {"four", {"a"}, {0}},
        {"one", {"a", "b", "c"}, {0, 1, 0, 2}},
        {"three", {"b", "c", "a"}, {0, 1, 2}},
        {"two", {"c", "b"}, {0, 1}},
    };
    QelObject* first[3] = {};
    for (const Expected& group : expected) {
        QelNode* node = Find(group.group);
        ASSERT_NE(node, nullptr) << group.group;
        std::vector<std::string> names;
        for (int i = 0; i < node->GetMaterialCount(); ++i) {
            QelObject* material = node->GetMaterial(i);
            names.push_back(material->GetName());
            // One material object for a name, shared by every group that uses it.
            QelObject*& shared = first[material->GetName()[0] - 'a'];
            if (!shared) shared = material;
            EXPECT_EQ(material, shared) << group.group;
        }
        EXPECT_EQ(names, group.materials) << group.group;
        QelLayerElementMaterial* element = node->GetMesh()->GetLayer(0)->GetMaterials();
        EXPECT_EQ(Items<int>(element->GetIndexArray()), group.indices) << group.group;
    }
}

TEST_F(ObjTest, LibrariesAreLookedForBesideTheObjFileFirst)
{
    Put("models/near.mtl", "newmtl a\nKd 0 1 0\n");
    Put("cwd/near.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 0 1\n");
    Put("cwd/only.mtl", "newmtl b\nKd 0 0 1\n");
    Put("models/m.obj", std::string(kTriangle) + "mtllib near.mtl only.mtl\nusemtl a\nf 1 2 3\ng second\nusemtl b\nf 1 2 3\n");
    const QelString before = QelPathUtils::GetCurrentFolder();
    QelPathUtils::SetCurrentFolder(PathIn("cwd").c_str());
    const bool ok = ReadFile(PathIn("models/m.obj"));
    QelPathUtils::SetCurrentFolder(before);
    ASSERT_TRUE(ok);
    // "a" comes from the library beside the file; "b" from the current folder's only.mtl (the
    // near.mtl there is never opened).
    auto* a = static_cast<QelSurfaceLambert*>(Find("default")->GetMaterial(0));
    ExpectColour(a->DiffuseColor, 0, 1, 0);
    EXPECT_STREQ(Find("second")->GetMaterial(0)->GetName(), "b");
}

TEST_F(ObjTest, MissingLibrariesAndMaterialsAreNotedAndDisableMaterials)
{
    CollectNotes();
    Put("good.mtl", "newmtl a\nKd 0 1 0\nnewmtl b\nKd 1 1 0\n");
    ASSERT_TRUE(Read(std::string(kTriangle) + "mtllib missing.mtl\nusemtl a\nf 1 2 3\n", "one.obj"));
    EXPECT_EQ(Find("default")->GetMaterialCount(), 0);
    EXPECT_EQ(Find("default")->GetMesh()->GetLayer(0)->GetMaterials()->GetMappingMode(), QelMappingMode::AllSame);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"Unable to load material library\n",
                                                 "Unable to read material \"a\" in .mtl file\n"}));

    // A later "mtllib" enables materials again; a name missing from every library disables them
    // for the rest of the read, whatever was assigned before.
    scene->GetRootNode()->RemoveChild(Find("default"));
    ASSERT_TRUE(Read(std::string(kTriangle) + "mtllib\nmtllib good.mtl\nusemtl a\nf 1 2 3\nusemtl zz\nusemtl b\nf 1 3 2\n",
                     "two.obj"));
    EXPECT_EQ(Find("default")->GetMaterialCount(), 0);
    EXPECT_EQ(Notes().back(), "Unable to read material \"zz\" in .mtl file\n");

    scene->GetRootNode()->RemoveChild(Find("default"));
    ASSERT_TRUE(Read(std::string(kTriangle) + "mtllib good.mtl\nusemtl zz\nmtllib good.mtl\nusemtl b\nf 1 3 2\n",
                     "three.obj"));
    EXPECT_EQ(Find("default")->GetMaterialCount(), 1);
}

TEST_F(ObjTest, DiffuseTexturesAreNamedAfterTheirMaterialAndFoundBesideTheObjFile)
{
    Put("lib/textured.mtl", "newmtl wood\nKd 0 0 0\nmap_Kd -s 1 1 1 maps\\old.png\nmap_Kd -clamp on maps\\wood grain.png\n"
                            "newmtl tinted\nKd 0.5 0.5 0.5\nmap_Kd tint.png\n");
    ASSERT_TRUE(Read(std::string(kTriangle) + "mtllib lib/textured.mtl\nusemtl wood\nf 1 2 3\nusemtl tinted\nf 1 2 3\n"));
    QelNode* node = Find("default");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetShadingMode(), 5);
    auto* wood = static_cast<QelSurfaceLambert*>(node->GetMaterial(0));
    // A black diffuse colour becomes white under a texture; another colour stays.
    ExpectColour(wood->DiffuseColor, 1, 1, 1);
    ExpectColour(static_cast<QelSurfaceLambert*>(node->GetMaterial(1))->DiffuseColor, 0.5, 0.5, 0.5);
    int textures = 0;
    for (int i = 0; i < scene->GetTextureCount(); ++i) {
        auto* texture = QelCast<QelFileTexture>(scene->GetTexture(i));
        if (!texture) continue;
        ++textures;
        const std::string expected = std::string(texture->GetName()) == "wood" ? "maps/wood grain.png" : "tint.png";
        EXPECT_EQ(texture->GetFileName(), PathIn(expected)) << texture->GetName();
    }
    EXPECT_EQ(textures, 2);
}

} // namespace

namespace {

QelObject* DiffuseTexture(QelObject* material)
{
    return material ? material->FindProperty("DiffuseColor").GetSourceObject(QelTexture::ClassId, 0) : nullptr;
}

TEST_F(ObjTest, TexturesEndOnTheMaterialsAndFacesWithoutOneShowTheEmptyTexture)
{
    Put("test.mtl", "newmtl wood\nKd 1 1 1\nmap_Kd wood.png\nnewmtl plain\nKd 0.5 0.5 0.5\n");
    ASSERT_TRUE(Read(std::string(kTriangle) +
                     "vt 0 0\nvt 1 0\nvt 1 1\n"
                     "mtllib test.mtl\n"
                     "g textured\nusemtl wood\nf 1/1 2/2 3/3\n"
                     "g mixed\nusemtl wood\nf 1/1 2/2 3/3\nusemtl plain\nf 3/3 2/2 1/1\n"));
    QelNode* textured = Find("textured");
    ASSERT_NE(textured, nullptr);
    ASSERT_EQ(textured->GetMaterialCount(), 1);
    QelObject* texture = DiffuseTexture(textured->GetMaterial(0));
    ASSERT_NE(QelCast<QelFileTexture>(texture), nullptr);
    EXPECT_STREQ(texture->GetName(), "wood");
    QelMesh* mesh = textured->GetMesh();
    EXPECT_EQ(mesh->GetLayer(0)->GetTextures(14), nullptr);
    EXPECT_STREQ(mesh->GetLayer(0)->GetUVs(14)->GetName(), "UVSet0");
    EXPECT_EQ(static_cast<QelTexture*>(texture)->UVSet.Get<QelString>(), "UVSet0");

    // In a group where some faces have a texture, the others show "_empty_" (alpha 0).
    QelNode* mixed = Find("mixed");
    ASSERT_NE(mixed, nullptr);
    ASSERT_EQ(mixed->GetMaterialCount(), 2);
    QelLayerElementMaterial* element = mixed->GetMesh()->GetLayer(0)->GetMaterials();
    const auto indices = Items<int>(element->GetIndexArray());
    ASSERT_EQ(indices.size(), 2u);
    EXPECT_STREQ(mixed->GetMaterial(indices[0])->GetName(), "wood");
    EXPECT_EQ(DiffuseTexture(mixed->GetMaterial(indices[0])), texture);
    QelObject* plain = mixed->GetMaterial(indices[1]);
    EXPECT_STREQ(plain->GetName(), "plain");
    auto* empty = QelCast<QelTexture>(DiffuseTexture(plain));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->GetName(), "_empty_");
    EXPECT_EQ(empty->Alpha.Get<double>(), 0.0);
    // Both groups use one clone of "wood".
    EXPECT_EQ(mixed->GetMaterial(indices[0]), textured->GetMaterial(0));
}

} // namespace

TEST_F(ObjTest, LibrariesThatAreNoRegularFilesCountAsMissing)
{
    // A library named as a FIFO, a device (directly or through a link) or a folder is reported
    // like a missing one, at once: nothing waits for a writer or reads an endless device.
    CollectNotes();
    ASSERT_EQ(mkfifo(PathIn("pipe.mtl").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", PathIn("zero.mtl").c_str()), 0);
    ASSERT_TRUE(Platform::CreateFolder(PathIn("folder.mtl").c_str()));
    const char* libraries[] = {"pipe.mtl", "zero.mtl", "/dev/zero", "/dev/urandom", "folder.mtl"};
    int n = 0;
    for (const char* library : libraries) {
        SCOPED_TRACE(library);
        const std::string name = "lib" + std::to_string(n++) + ".obj";
        ASSERT_TRUE(Read(std::string(kTriangle) + "mtllib " + library + "\nusemtl a\nf 1 2 3\n", name.c_str()));
        EXPECT_EQ(Notes().front(), "Unable to load material library\n");
        QelNode* node = Child(Root()->GetChildCount() - 1);
        EXPECT_EQ(node->GetMaterialCount(), 0);
    }
}

// A file without textures still gives a node made before the read, and textured but without
// material, the material of its own that the texture pass makes: on a child of the root as on
// the root itself.
TEST_F(ObjTest, NodesMadeBeforeAnUntexturedFileStillGetTheirTexturesConnected)
{
    struct Case {
        const char* what;
        bool onRoot;
    };
    const Case cases[] = {{"child node", false}, {"root node", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        QelNode* node = c.onRoot ? Root() : QelNode::CreateInContainer(scene, "before");
        ASSERT_NE(node, nullptr);
        if (!c.onRoot) ASSERT_TRUE(Root()->AddChild(node));
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
        QelTexture* texture = QelTexture::CreateInContainer(scene, "paint");
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(texture, nullptr);
        node->SetNodeAttribute(mesh);
        mesh->InitTextureIndices(5, 14);
        ASSERT_GE(mesh->AddTexture(texture, 0, 14), 0);
        ASSERT_EQ(node->GetMaterialCount(), 0);

        ASSERT_TRUE(Read(std::string(kTriangle) + "g plain\nf 1 2 3\n"));
        ASSERT_NE(Find("plain"), nullptr);
        EXPECT_EQ(node->GetMaterialCount(), 1);
        if (node->GetMaterialCount() == 1)
            EXPECT_EQ(QelString(node->GetMaterial(0)->GetName()), QelString(node->GetName()) + "Mat");
    }
}
