// The COLLADA writer's meshes and materials: the primitives' exact layout, and meshes, their layer
// elements and their materials read back.
#include "QelColladaWriterTestSupport.h"
#include "sdk/geometry/QelGeometryConverter.h"

class ColladaWriterGeometryTest : public ColladaWriterTest {
public:
    // A material element on layer 0: all polygons on material 0, or one index per polygon.
    static void Materials(QelMesh* mesh, const std::vector<int>& perPolygon)
    {
        QelLayerElementMaterial* materials = QelLayerElementMaterial::Create(mesh, "");
        materials->SetMappingMode(perPolygon.empty() ? QelMappingMode::AllSame : QelMappingMode::ByPolygon);
        materials->SetReferenceMode(QelReferenceMode::IndexToDirect);
        if (perPolygon.empty()) materials->GetIndexArray()->Add<int>(0);
        for (int index : perPolygon) materials->GetIndexArray()->Add<int>(index);
        Layer(mesh, 0)->SetMaterials(materials);
    }
    // A file texture on the mesh's first channel, on every polygon, drawn without its own material.
    QelFileTexture* Texture(QelMesh* mesh, const char* name, const std::string& file)
    {
        QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, name);
        texture->SetFileName((folder + file).c_str());
        texture->UseMaterial.Set(false);
        QelLayerElementTexture* textures = QelLayerElementTexture::Create(mesh, "");
        textures->SetMappingMode(QelMappingMode::AllSame);
        textures->GetDirectArray()->Add<QelObject*>(texture);
        textures->GetIndexArray()->Add<int>(0);
        Layer(mesh, 0)->SetTextures(QelLayer::kFirstChannel, textures);
        return texture;
    }
    QelSurfaceMaterial* Lambert(const char* name, double r, double g, double b)
    {
        QelSurfaceLambert* material = QelSurfaceLambert::CreateInContainer(scene, name);
        material->DiffuseColor.Set(QelDouble3(r, g, b));
        return material;
    }
    // Every polygon as its control points and material name, sorted: primitives regroup polygons.
    static std::vector<std::pair<std::vector<int>, std::string>> Faces(QelNode* node, QelMesh* mesh)
    {
        std::vector<std::pair<std::vector<int>, std::string>> faces;
        QelLayerElementMaterial* materials = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetMaterials() : nullptr;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            std::vector<int> corners;
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v) corners.push_back(mesh->GetPolygonVertex(p, v));
            std::string material;
            if (materials) {
                const int index = materials->GetMappingMode() == QelMappingMode::AllSame
                                      ? materials->GetIndexArray()->GetAt<int>(0)
                                      : materials->GetIndexArray()->GetAt<int>(p);
                if (QelObject* object = node->GetMaterial(index)) material = object->GetName();
            }
            faces.emplace_back(corners, material);
        }
        std::sort(faces.begin(), faces.end());
        return faces;
    }
};

TEST_F(ColladaWriterGeometryTest, APolylistHasItsCountsAndInterleavedIndices)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Cube("Box", &node);
    CornerNormals(mesh);
    Materials(mesh, {});
    node->AddMaterial(Lambert("Red", 1, 0, 0));
    ASSERT_NE(Export(), "<failed>");
    xmlNode* geometry = ById("Box-lib");
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(Attr(geometry, "name"), "BoxMesh");
    xmlNode* meshElement = QelColladaFindChild(geometry, "mesh");
    EXPECT_EQ(ChildNames(meshElement), (std::vector<std::string>{"source", "source", "vertices", "polylist"}));
    EXPECT_NE(ById("Box-POSITION"), nullptr);
    EXPECT_NE(ById("Box-Normal0"), nullptr);
    EXPECT_EQ(ChildNames(ById("Box-VERTEX")), (std::vector<std::string>{"input"}));
    xmlNode* polylist = QelColladaFindChild(meshElement, "polylist");
    EXPECT_EQ(Attr(polylist, "count"), "6");
    EXPECT_EQ(Attr(polylist, "material"), "Red");
    std::vector<std::string> inputs;
    for (xmlNode* input = QelColladaFindChild(polylist, "input"); input; input = QelColladaFindChild(polylist, "input", input))
        inputs.push_back(Attr(input, "semantic") + " " + Attr(input, "offset") + " " + Attr(input, "source") + " " +
                         Attr(input, "set"));
    EXPECT_EQ(inputs, (std::vector<std::string>{"VERTEX 0 #Box-VERTEX ", "NORMAL 1 #Box-Normal0 "}));
    EXPECT_EQ(Text(QelColladaFindChild(polylist, "vcount")), "4 4 4 4 4 4 ");
    std::string p;
    for (int f = 0; f < 6; ++f)
        for (int v = 0; v < 4; ++v) p += " " + std::to_string(mesh->GetPolygonVertex(f, v)) + " " + std::to_string(f * 4 + v);
    EXPECT_EQ(Text(QelColladaFindChild(polylist, "p")), p);
    // The instance binds the material by its name.
    xmlNode* binding = QelColladaFindChild(
        QelColladaFindChild(QelColladaFindChild(QelColladaFindChild(ById("Box"), "instance_geometry"), "bind_material"),
                            "technique_common"),
        "instance_material");
    EXPECT_EQ(Attr(binding, "symbol"), "Red");
    EXPECT_EQ(Attr(binding, "target"), "#Red");
}

TEST_F(ColladaWriterGeometryTest, ControlPointNormalsGoIntoVerticesAndTriangulationMakesTriangles)
{
    QelMesh* mesh = Cube("Box");
    mesh->InitNormals(8);
    for (int i = 0; i < 8; ++i) mesh->GetLayer(0)->GetNormals()->GetDirectArray()->SetAt<QelVector4>(i, QelVector4(0, 0, 1, 0));
    ASSERT_NE(Export({false, true}), "<failed>");
    std::vector<std::string> inputs;
    for (xmlNode* input = QelColladaFindChild(ById("Box-VERTEX"), "input"); input;
         input = QelColladaFindChild(ById("Box-VERTEX"), "input", input))
        inputs.push_back(Attr(input, "semantic") + " " + Attr(input, "source"));
    EXPECT_EQ(inputs, (std::vector<std::string>{"POSITION #Box-POSITION", "NORMAL #Box-Normal0"}));
    xmlNode* triangles = QelColladaFindChild(QelColladaFindChild(ById("Box-lib"), "mesh"), "triangles");
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(Attr(triangles, "count"), "12");
    EXPECT_EQ(Attr(triangles, "material"), "");
    EXPECT_EQ(ChildNames(triangles), (std::vector<std::string>{"input", "p"}));
    // One index a corner: 36 numbers.
    std::istringstream numbers(Text(QelColladaFindChild(triangles, "p")));
    EXPECT_EQ(std::distance(std::istream_iterator<int>(numbers), std::istream_iterator<int>()), 36);
    ReadBack();
    QelMesh* backMesh = BackNode("Box")->GetMesh();
    ASSERT_NE(backMesh, nullptr);
    EXPECT_EQ(backMesh->GetPolygonCount(), 12);
    EXPECT_EQ(backMesh->GetControlPointsCount(), 8);
}

TEST_F(ColladaWriterGeometryTest, MaterialsSplitPolygonsAndComeBackPerPolygon)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Cube("Box", &node);
    Materials(mesh, {0, 1, 0, 1, 0, 1});
    node->AddMaterial(Lambert("Red", 1, 0, 0));
    node->AddMaterial(Lambert("Blue", 0, 0, 1));
    const auto faces = Faces(node, mesh);
    ASSERT_NE(Export(), "<failed>");
    std::vector<std::string> primitives;
    for (xmlNode* primitive = QelColladaFindChild(QelColladaFindChild(ById("Box-lib"), "mesh"), "polylist"); primitive;
         primitive = QelColladaFindChild(QelColladaFindChild(ById("Box-lib"), "mesh"), "polylist", primitive))
        primitives.push_back(Attr(primitive, "material") + " " + Attr(primitive, "count") + ":" +
                             Text(QelColladaFindChild(primitive, "p")).substr(0, 8));
    EXPECT_EQ(primitives, (std::vector<std::string>{"Red 3: 0 2 3 1", "Blue 3: 4 5 7 6"}));
    ReadBack();
    QelNode* backNode = BackNode("Box");
    ASSERT_NE(backNode->GetMesh(), nullptr);
    EXPECT_EQ(Faces(backNode, backNode->GetMesh()), faces);
}

TEST_F(ColladaWriterGeometryTest, AMeshHeldByTwoNodesIsOneGeometryEachBindingItsOwnMaterials)
{
    for (const bool triangulate : {false, true}) {
        SCOPED_TRACE(triangulate ? "triangulated" : "polygons");
        Reset();
        QelNode* first = nullptr;
        QelMesh* mesh = Cube("Box", &first);
        Materials(mesh, {0, 1, 0, 1, 0, 1});
        first->AddMaterial(Lambert("Red", 1, 0, 0));
        first->AddMaterial(Lambert("Blue", 0, 0, 1));
        QelNode* second = AddNode("Copy");
        second->SetNodeAttribute(mesh);
        second->LclTranslation.Set(QelDouble3(5, 0, 0));
        second->AddMaterial(Lambert("Green", 0, 1, 0));
        second->AddMaterial(Lambert("White", 1, 1, 1));
        ASSERT_NE(Export({false, triangulate}), "<failed>");
        EXPECT_EQ(ChildNames(ById("Box-lib")->parent), std::vector<std::string>{"geometry"});
        EXPECT_EQ(ById("Copy-lib"), nullptr);
        for (const char* material : {"Red", "Blue", "Green", "White"}) EXPECT_NE(ById(material), nullptr) << material;
        // Each node's faces as written: the triangles of a copy when triangulating (the nodes keep
        // their mesh).
        EXPECT_EQ(first->GetMesh(), mesh);
        EXPECT_EQ(second->GetMesh(), mesh);
        QelGeometryConverter converter(manager);
        QelMesh* written = triangulate ? converter.TriangulateMesh(mesh) : mesh;
        ASSERT_NE(written, nullptr);
        const auto firstFaces = Faces(first, written);
        const auto secondFaces = Faces(second, written);
        if (written != mesh) written->Destroy();
        ReadBack();
        QelNode* backFirst = BackNode("Box");
        QelNode* backSecond = BackNode("Copy");
        ASSERT_NE(backFirst->GetMesh(), nullptr);
        EXPECT_EQ(backFirst->GetMesh(), backSecond->GetMesh());
        EXPECT_EQ(AllIn<QelMesh>(back).size(), 1u);
        EXPECT_EQ(Faces(backFirst, backFirst->GetMesh()), firstFaces);
        EXPECT_EQ(Faces(backSecond, backSecond->GetMesh()), secondFaces);
    }
}

TEST_F(ColladaWriterGeometryTest, NormalsUVsAndColoursComeBackAtEveryCorner)
{
    for (const bool triangulate : {false, true}) {
        Reset();
        QelMesh* mesh = Cube("Box");
        CornerNormals(mesh);
        CornerUVs(mesh, 0, 0.0);
        CornerUVs(mesh, 1, 2.0);
        ControlPointColors(mesh);
        ASSERT_NE(Export({false, triangulate}), "<failed>");
        // Triangulation writes a triangle copy: compare with one.
        EXPECT_EQ(Find("Box")->GetMesh(), mesh);
        QelGeometryConverter converter(manager);
        if (triangulate) mesh = converter.TriangulateMesh(mesh);
        ASSERT_NE(mesh, nullptr);
        ReadBack();
        QelMesh* backMesh = BackNode("Box")->GetMesh();
        ASSERT_NE(backMesh, nullptr);
        ASSERT_EQ(backMesh->GetPolygonCount(), mesh->GetPolygonCount());
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
            const QelVector4 a = mesh->GetControlPointAt(i);
            const QelVector4 b = backMesh->GetControlPointAt(i);
            EXPECT_NEAR(a.x, b.x, 1e-6);
            EXPECT_NEAR(a.y, b.y, 1e-6);
            EXPECT_NEAR(a.z, b.z, 1e-6);
        }
        ASSERT_GE(backMesh->GetLayerCount(), 2);
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            ASSERT_EQ(backMesh->GetPolygonSize(p), mesh->GetPolygonSize(p));
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v) {
                EXPECT_EQ(backMesh->GetPolygonVertex(p, v), mesh->GetPolygonVertex(p, v));
                const QelVector4 n = At<QelVector4>(mesh, mesh->GetLayer(0)->GetNormals(), p, v);
                const QelVector4 bn = At<QelVector4>(backMesh, backMesh->GetLayer(0)->GetNormals(), p, v);
                EXPECT_NEAR(n.x, bn.x, 1e-6) << p << " " << v;
                EXPECT_NEAR(n.y, bn.y, 1e-6) << p << " " << v;
                for (int l = 0; l < 2; ++l) {
                    const QelVector2 uv = At<QelVector2>(mesh, mesh->GetLayer(l)->GetUVs(), p, v);
                    const QelVector2 buv = At<QelVector2>(backMesh, backMesh->GetLayer(l)->GetUVs(), p, v);
                    EXPECT_NEAR(uv.x, buv.x, 1e-6) << "layer " << l;
                    EXPECT_NEAR(uv.y, buv.y, 1e-6) << "layer " << l;
                }
                const QelColor c = At<QelColor>(mesh, mesh->GetLayer(0)->GetVertexColors(), p, v);
                const QelColor bc = At<QelColor>(backMesh, backMesh->GetLayer(0)->GetVertexColors(), p, v);
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], bc[k], 1e-6);
            }
        }
    }
}

TEST_F(ColladaWriterGeometryTest, ATextureWithItsOwnMaterialCoversEachPolygonOnce)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Cube("Box", &node);
    CornerUVs(mesh, 0, 0.0);
    QelFileTexture* texture = Texture(mesh, "Wood", "/maps/wood.png");
    texture->WrapModeU.Set(1);
    texture->CurrentTextureBlendMode.Set(2);
    ASSERT_NE(Export(), "<failed>");
    xmlNode* meshElement = QelColladaFindChild(ById("Box-lib"), "mesh");
    std::vector<std::string> primitives;
    for (xmlNode* primitive = QelColladaFindChild(meshElement, "polylist"); primitive;
         primitive = QelColladaFindChild(meshElement, "polylist", primitive))
        primitives.push_back(Attr(primitive, "material") + " " + Attr(primitive, "count"));
    EXPECT_EQ(primitives, (std::vector<std::string>{"Wood-diffuse-Material 6"}));
    // The material made for the texture is bound once, and goes with the write: the node is left
    // as it was.
    std::vector<std::string> bindings;
    ForEachElement(ById("Box"), [&](xmlNode* element) {
        if (std::string(reinterpret_cast<const char*>(element->name)) == "instance_material")
            bindings.push_back(Attr(element, "symbol") + " " + Attr(element, "target"));
    });
    EXPECT_EQ(bindings, (std::vector<std::string>{"Wood-diffuse-Material #Wood-diffuse-Material"}));
    EXPECT_EQ(node->GetMaterialCount(), 0);
    EXPECT_EQ(scene->GetMaterialCount(), 0);
    EXPECT_EQ(Attr(ById("Wood-image"), "name"), "Wood");
    EXPECT_EQ(Text(QelColladaFindChild(ById("Wood-image"), "init_from")), "file://" + folder + "/maps/wood.png");
    xmlNode* diffuse = QelColladaFindChild(
        QelColladaFindChild(QelColladaFindChild(QelColladaFindChild(ById("Wood-diffuse-Material-fx"), "profile_COMMON"),
                                                "technique"),
                            "phong"),
        "diffuse");
    EXPECT_EQ(ChildNames(diffuse), (std::vector<std::string>{"texture"}));
    xmlNode* reference = QelColladaFindChild(diffuse, "texture");
    EXPECT_EQ(Attr(reference, "texture"), "Wood-image");
    EXPECT_EQ(Attr(reference, "texcoord"), "CHANNEL0");
    xmlNode* velk = QelColladaFindTechnique(QelColladaFindChild(reference, "extra"), "VELK");
    EXPECT_EQ(Text(QelColladaFindChild(velk, "wrapU")), "FALSE");
    EXPECT_EQ(Text(QelColladaFindChild(velk, "wrapV")), "TRUE");
    EXPECT_EQ(Text(QelColladaFindChild(velk, "blend_mode")), "ADD");

    ReadBack();
    QelNode* backNode = BackNode("Box");
    ASSERT_NE(backNode->GetMesh(), nullptr);
    EXPECT_EQ(backNode->GetMesh()->GetPolygonCount(), 6);
    ASSERT_EQ(backNode->GetMaterialCount(), 1);
    QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(backNode->GetMaterial(0));
    ASSERT_NE(material, nullptr);
    QelProperty diffuseColor = material->FindProperty("DiffuseColor");
    ASSERT_EQ(diffuseColor.GetSourceObjectCount(QelFileTexture::ClassId), 1);
    EXPECT_STREQ(static_cast<QelFileTexture*>(diffuseColor.GetSourceObject(QelFileTexture::ClassId, 0))->GetFileName(),
                 (folder + "/maps/wood.png").c_str());
}

TEST_F(ColladaWriterGeometryTest, TextureFileNamesWithBlanksAndPercentSignsComeBackWhole)
{
    // The image's URI is one word: a reader takes the first word of it and decodes its escapes.
    for (const char* file : {"/maps/wood grain.png", "/maps/50% grey #2?.png", "/maps/plain.png"}) {
        SCOPED_TRACE(file);
        QelNode* node = nullptr;
        QelMesh* mesh = Cube("Box", &node);
        CornerUVs(mesh, 0, 0.0);
        Texture(mesh, "Wood", file);
        ASSERT_NE(Export(), "<failed>");
        EXPECT_EQ(Text(QelColladaFindChild(ById("Wood-image"), "init_from")).find(' '), std::string::npos);
        ReadBack();
        ASSERT_EQ(BackNode("Box")->GetMaterialCount(), 1);
        QelProperty diffuse = BackNode("Box")->GetMaterial(0)->FindProperty("DiffuseColor");
        ASSERT_EQ(diffuse.GetSourceObjectCount(QelFileTexture::ClassId), 1);
        EXPECT_EQ(std::string(static_cast<QelFileTexture*>(diffuse.GetSourceObject(QelFileTexture::ClassId, 0))->GetFileName()),
                  folder + file);
        Reset();
    }
}

TEST_F(ColladaWriterGeometryTest, ATexturedMeshWithNodeMaterialsWritesEachPolygonOnce)
{
    // A texture that would bring its own material, on a mesh whose node has materials: the
    // polygons are written under the node's materials only, and the texture reaches them.
    QelNode* node = nullptr;
    QelMesh* mesh = Cube("Duck", &node);
    CornerUVs(mesh, 0, 0.0);
    Materials(mesh, {0, 1, 0, 1, 0, 1});
    node->AddMaterial(Lambert("Red", 1, 0, 0));
    node->AddMaterial(Lambert("Blue", 0, 0, 1));
    Texture(mesh, "Skin", "/maps/skin.png");
    for (const bool triangulate : {false, true}) {
        ASSERT_NE(Export({false, triangulate, 30.0}), "<failed>");
        const char* kind = triangulate ? "triangles" : "polylist";
        std::vector<std::string> primitives;
        xmlNode* meshElement = QelColladaFindChild(ById("Duck-lib"), "mesh");
        for (xmlNode* primitive = QelColladaFindChild(meshElement, kind); primitive;
             primitive = QelColladaFindChild(meshElement, kind, primitive))
            primitives.push_back(Attr(primitive, "material") + " " + Attr(primitive, "count"));
        const std::vector<std::string> expected = triangulate ? std::vector<std::string>{"Red 6", "Blue 6"}
                                                              : std::vector<std::string>{"Red 3", "Blue 3"};
        EXPECT_EQ(primitives, expected) << triangulate;
        EXPECT_EQ(ById("Skin-diffuse-Material"), nullptr) << triangulate;
        ReadBack();
        QelNode* backNode = BackNode("Duck");
        ASSERT_NE(backNode->GetMesh(), nullptr);
        EXPECT_EQ(backNode->GetMesh()->GetPolygonCount(), triangulate ? 12 : 6) << triangulate;
        ASSERT_EQ(backNode->GetMaterialCount(), 2) << triangulate;
        QelProperty diffuse = backNode->GetMaterial(0)->FindProperty("DiffuseColor");
        EXPECT_EQ(diffuse.GetSourceObjectCount(QelFileTexture::ClassId), 1) << triangulate;
        EXPECT_FALSE(HasNoteStarting("Warning: No <")) << triangulate;
    }
}

TEST_F(ColladaWriterGeometryTest, LambertAndPhongMaterialsComeBackWithTheirColours)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Cube("Box", &node);
    Materials(mesh, {0, 0, 0, 1, 1, 1});
    QelSurfacePhong* phong = QelSurfacePhong::CreateInContainer(scene, "Shiny");
    phong->EmissiveColor.Set(QelDouble3(1, 0.2, 0));
    phong->EmissiveFactor.Set(0.5);
    phong->DiffuseColor.Set(QelDouble3(0.25, 0.5, 0.75));
    phong->DiffuseFactor.Set(1.0);
    phong->SpecularColor.Set(QelDouble3(1, 1, 1));
    phong->SpecularFactor.Set(0.5);
    phong->ShininessExponent.Set(12.0);
    node->AddMaterial(phong);
    node->AddMaterial(Lambert("Matte", 0.5, 0.5, 0.5));
    // A texture on a material property reaches the effect through the layer elements.
    QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, "Grain");
    texture->SetFileName((folder + "/grain.png").c_str());
    texture->UseMaterial.Set(true);
    phong->DiffuseColor.ConnectSourceObject(texture);
    ASSERT_NE(Export(), "<failed>");
    xmlNode* phongElement = QelColladaFindChild(
        QelColladaFindChild(QelColladaFindChild(ById("Shiny-fx"), "profile_COMMON"), "technique"), "phong");
    EXPECT_EQ(ChildNames(phongElement), (std::vector<std::string>{"emission", "ambient", "diffuse", "specular", "shininess",
                                                                  "reflective", "reflectivity", "transparent",
                                                                  "transparency"}));
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindChild(phongElement, "emission"), "color")),
              "0.500000 0.100000 0.000000 1.000000");
    EXPECT_EQ(Attr(QelColladaFindChild(phongElement, "transparent"), "opaque"), "RGB_ZERO");
    xmlNode* lambertElement = QelColladaFindChild(
        QelColladaFindChild(QelColladaFindChild(ById("Matte-fx"), "profile_COMMON"), "technique"), "lambert");
    EXPECT_EQ(ChildNames(lambertElement),
              (std::vector<std::string>{"emission", "ambient", "diffuse", "transparent", "transparency"}));

    ReadBack();
    QelNode* backNode = BackNode("Box");
    ASSERT_EQ(backNode->GetMaterialCount(), 2);
    std::map<std::string, QelSurfaceMaterial*> materials;
    for (int i = 0; i < 2; ++i)
        materials[backNode->GetMaterial(i)->GetName()] = QelCast<QelSurfaceMaterial>(backNode->GetMaterial(i));
    QelSurfacePhong* backPhong = QelCast<QelSurfacePhong>(materials["Shiny"]);
    QelSurfaceLambert* backLambert = QelCast<QelSurfaceLambert>(materials["Matte"]);
    ASSERT_NE(backPhong, nullptr);
    ASSERT_NE(backLambert, nullptr);
    EXPECT_EQ(QelCast<QelSurfacePhong>(materials["Matte"]), nullptr);
    EXPECT_NEAR(backPhong->ShininessExponent.Get<double>(), 12.0, 1e-6);
    const QelDouble3 diffuse = backLambert->DiffuseColor.Get<QelDouble3>();
    EXPECT_NEAR(diffuse[0] * backLambert->DiffuseFactor.Get<double>(), 0.5, 1e-6);
    ASSERT_EQ(backPhong->DiffuseColor.GetSourceObjectCount(QelFileTexture::ClassId), 1);
    EXPECT_STREQ(static_cast<QelFileTexture*>(backPhong->DiffuseColor.GetSourceObject(QelFileTexture::ClassId, 0))
                     ->GetFileName(),
                 (folder + "/grain.png").c_str());
    EXPECT_EQ(Faces(backNode, backNode->GetMesh()), Faces(Find("Box"), Find("Box")->GetMesh()));
}

TEST_F(ColladaWriterGeometryTest, GenericMaterialsUseTheirShadingModelAndNamedProperties)
{
    struct Case {
        const char* name;
        const char* model;
        std::vector<std::pair<const char*, double>> factors;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Glossy",
         "blinn",
         {{"AmbientFactor", 0.3}},
         {"emission 0.000000 0.000000 0.000000 1.000000", "ambient 0.300000 0.300000 0.300000 1.000000",
          "diffuse 0.000000 0.000000 0.000000 1.000000", "specular 0.000000 0.000000 0.000000 1.000000"}},
        {"Flat", "constant", {{"EmissiveFactor", 0.5}, {"TransparencyFactor", 0.25}},
         {"emission 0.500000 0.500000 0.500000 1.000000", "transparency 0.250000"}},
        {"Plain", "", {{"ShininessExponent", 8}}, {"emission 0.000000 0.000000 0.000000 1.000000",
                                                    "ambient 0.000000 0.000000 0.000000 1.000000",
                                                    "diffuse 0.000000 0.000000 0.000000 1.000000",
                                                    "specular 0.000000 0.000000 0.000000 1.000000", "shininess 8.000000"}},
    };
    QelNode* node = nullptr;
    QelMesh* mesh = Cube("Box", &node);
    Materials(mesh, {0, 1, 2, 0, 1, 2});
    for (const Case& c : cases) {
        QelSurfaceMaterial* material = QelSurfaceMaterial::CreateInContainer(scene, c.name);
        material->ShadingModel.Set(QelString(c.model));
        for (const auto& [property, value] : c.factors)
            QelProperty::Create(material, QelGetStandardDataType(kQelDataTypeNumber), property, "", true).Set(value);
        node->AddMaterial(material);
    }
    ASSERT_NE(Export(), "<failed>");
    for (const Case& c : cases) {
        xmlNode* technique =
            QelColladaFindChild(QelColladaFindChild(ById((std::string(c.name) + "-fx").c_str()), "profile_COMMON"), "technique");
        xmlNode* shading = QelColladaFindChild(technique, *c.model ? c.model : "phong");
        ASSERT_NE(shading, nullptr) << c.name;
        std::vector<std::string> children;
        for (xmlNode* child = shading->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                children.push_back(std::string(reinterpret_cast<const char*>(child->name)) + " " + Text(FirstElement(child)));
        EXPECT_EQ(children, c.expected) << c.name;
    }
}

TEST_F(ColladaWriterGeometryTest, ACgfxMaterialIsWrittenAsAnImportWithItsParameters)
{
    QelNode* node = nullptr;
    QelMesh* mesh = Cube("Box", &node);
    Materials(mesh, {});
    QelSurfaceMaterial* material = QelSurfaceMaterial::CreateInContainer(scene, "Fx");
    QelImplementation* implementation = QelImplementation::CreateInContainer(scene, "FxImplementation");
    material->AddImplementation(implementation);
    material->SetDefaultImplementation(implementation);
    implementation->ShaderLanguage.Set(QelString("CGFX"));
    QelBindingTable* table = implementation->AddNewTable("root", "shader");
    implementation->RootBindingName.Set(QelString("root"));
    table->DescRelativeURL.Set(QelString("fx/shade.cgfx"));
    QelProperty::Create(material, QelGetStandardDataType(kQelDataTypeVector), "Tint", "", true).Set(QelDouble3(1, 0.5, 0));
    QelProperty::Create(material, QelGetStandardDataType(kQelDataTypeInteger), "Passes", "", true).Set(3);
    const std::pair<const char*, const char*> entries[] = {{"Tint", "tint"}, {"Passes", "passCount"}};
    for (const auto& [source, destination] : entries) {
        QelBindingTableEntry& entry = table->AddNewEntry();
        entry.SetSource(source);
        entry.SetDestination(destination);
    }
    node->AddMaterial(material);
    ASSERT_NE(Export(), "<failed>");
    xmlNode* import = QelColladaFindChild(
        QelColladaFindTechnique(QelColladaFindChild(ById("Fx-fx"), "extra"), "NVIDIA_FXCOMPOSER"), "import");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(Attr(import, "url"), "fx/shade.cgfx");
    EXPECT_EQ(Attr(import, "profile"), "cgfx");
    EXPECT_TRUE(QelColladaHasAttribute(import, "compiler_options"));
    EXPECT_NE(QelColladaFindChild(QelColladaFindChild(QelColladaFindChild(ById("Fx-fx"), "profile_COMMON"), "technique"),
                                  "constant"),
              nullptr);
    std::vector<std::string> parameters;
    xmlNode* instance = QelColladaFindChild(ById("Fx"), "instance_effect");
    for (xmlNode* setParam = QelColladaFindChild(instance, "setparam"); setParam;
         setParam = QelColladaFindChild(instance, "setparam", setParam))
        parameters.push_back(Attr(setParam, "ref") + " " + ChildNames(setParam).at(0) + " " +
                             Text(FirstElement(setParam)));
    EXPECT_EQ(parameters, (std::vector<std::string>{"tint float3 1.000000 0.500000 0.000000", "passCount int 3"}));
}

// Elements mapped by control point through an index array, shuffled and shared: <vertices> takes
// no index, so each control point must come back with the value its index picks, not the value at
// its own position in the list.
TEST_F(ColladaWriterGeometryTest, IndexedControlPointElementsComeBackWithEachPointsValue)
{
    struct Case {
        const char* label;
        QelLayerElement* (*make)(QelMesh* mesh);
        QelLayerElement* (*get)(QelLayer* layer);
        int components; // compared: u, v for UVs, else x, y, z (a colour read from <vertices> is opaque)
    };
    const Case cases[] = {
        {"normals",
         [](QelMesh* mesh) -> QelLayerElement* {
             QelLayerElementNormal* e = QelLayerElementNormal::Create(mesh, "");
             Layer(mesh, 0)->SetNormals(e);
             return e;
         },
         [](QelLayer* layer) -> QelLayerElement* { return layer->GetNormals(); }, 3},
        {"tangents",
         [](QelMesh* mesh) -> QelLayerElement* {
             QelLayerElementTangent* e = QelLayerElementTangent::Create(mesh, "");
             Layer(mesh, 0)->SetTangents(e);
             return e;
         },
         [](QelLayer* layer) -> QelLayerElement* { return layer->GetTangents(); }, 3},
        {"binormals",
         [](QelMesh* mesh) -> QelLayerElement* {
             QelLayerElementBinormal* e = QelLayerElementBinormal::Create(mesh, "");
             Layer(mesh, 0)->SetBinormals(e);
             return e;
         },
         [](QelLayer* layer) -> QelLayerElement* { return layer->GetBinormals(); }, 3},
        {"colours",
         [](QelMesh* mesh) -> QelLayerElement* {
             QelLayerElementVertexColor* e = QelLayerElementVertexColor::Create(mesh, "");
             Layer(mesh, 0)->SetVertexColors(e);
             return e;
         },
         [](QelLayer* layer) -> QelLayerElement* { return layer->GetVertexColors(); }, 3},
        {"UVs",
         [](QelMesh* mesh) -> QelLayerElement* {
             QelLayerElementUV* e = QelLayerElementUV::Create(mesh, "");
             Layer(mesh, 0)->SetUVs(e, QelLayer::kFirstChannel);
             return e;
         },
         [](QelLayer* layer) -> QelLayerElement* { return layer->GetUVs(QelLayer::kFirstChannel); }, 2},
    };
    // Three values for eight points: out of order, shared, and none at its own position.
    const int picks[8] = {2, 0, 1, 1, 0, 2, 2, 0};
    const QelVector4 values[3] = {{0.25, 0.5, 0.75, 0.5}, {1, 0, 0, 1}, {0, 0.6, 0.8, 0.25}};
    auto text = [](QelLayerElement* element, int index, int components) {
        if (element->GetReferenceMode() != QelReferenceMode::Direct) index = element->GetIndexArray()->GetAt<int>(index);
        QelVector4 v;
        if (components == 2) {
            const QelVector2 uv = element->GetDirectArray()->GetAt<QelVector2>(index);
            v = QelVector4(uv.x, uv.y, 0, 0);
        } else {
            v = element->GetDirectArray()->GetAt<QelVector4>(index);
        }
        const double all[4] = {v.x, v.y, v.z, v.w};
        std::string out;
        for (int k = 0; k < components; ++k) out += std::to_string(all[k]) + " ";
        return out;
    };
    // One mesh a case, all in one document.
    std::vector<QelLayerElement*> written;
    for (const Case& c : cases) {
        QelMesh* mesh = Cube(c.label);
        QelLayerElement* element = c.make(mesh);
        element->SetMappingMode(QelMappingMode::ByControlPoint);
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (const QelVector4& v : values) {
            if (c.components == 2)
                element->GetDirectArray()->Add<QelVector2>(QelVector2{v.x, v.y});
            else
                element->GetDirectArray()->Add<QelVector4>(v);
        }
        for (const int pick : picks) element->GetIndexArray()->Add<int>(pick);
        written.push_back(element);
    }
    ASSERT_NE(Export(), "<failed>");
    ReadBack();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.label);
        QelMesh* backMesh = BackNode(c.label)->GetMesh();
        ASSERT_NE(backMesh, nullptr);
        ASSERT_NE(backMesh->GetLayer(0), nullptr);
        QelLayerElement* read = c.get(backMesh->GetLayer(0));
        if (!read || read->GetMappingMode() != QelMappingMode::ByControlPoint) {
            ADD_FAILURE() << "not read back by control point";
            continue;
        }
        for (int i = 0; i < 8; ++i) EXPECT_EQ(text(read, i, c.components), text(written[k], i, c.components)) << "control point " << i;
    }
}
