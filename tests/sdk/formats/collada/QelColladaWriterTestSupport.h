// The COLLADA writer tests' fixture: scenes built in the test's manager, written to a scratch
// folder, parsed back as XML for the text checks and read back with the reader into a second scene.
#pragma once

#include "QelColladaTestSupport.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelSystemUnit.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <sstream>

struct DaeWriterOptions {
    bool singleMatrix = false;
    bool triangulate = false;
    double frameRate = 30.0;
};

class ColladaWriterTest : public ColladaTest {
public:
    void SetUp() override
    {
        ColladaTest::SetUp();
        animLayer = nullptr;
        back = nullptr;
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qeldaetest.", folder));
    }
    void TearDown() override
    {
        if (document) xmlFreeDoc(document);
        document = nullptr;
        ColladaTest::TearDown();
        if (!folder.empty()) Platform::RemoveFolderTree(folder.c_str());
        folder.clear();
    }

    std::string PathIn(const std::string& name) const { return folder + "/" + name; }

    // Writes the scene; the document's text (also parsed into `document`), or "<failed>".
    std::string Export(DaeWriterOptions options = {}, const std::string& name = "out.dae")
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelColladaWriter::kSingleMatrixOption, options.singleMatrix);
        settings->SetBoolProp(QelColladaWriter::kTriangulateOption, options.triangulate);
        settings->SetDoubleProp(QelColladaWriter::kFrameRateOption, options.frameRate);
        bool ok = false;
        {
            QelColladaWriter writer(manager, 0, &status);
            writer.SetIOSettings(settings);
            ok = writer.CreateOutputFile(PathIn(name).c_str()) && writer.Write(scene);
        }
        settings->Destroy();
        if (!ok) return "<failed>";
        text = QelGetFile(PathIn(name));
        if (document) xmlFreeDoc(document);
        document = xmlReadMemory(text.data(), int(text.size()), "out.dae", nullptr, XML_PARSE_NONET);
        EXPECT_NE(document, nullptr) << text;
        return text;
    }
    // Reads the written text into a new scene, which becomes `back`.
    void ReadBack()
    {
        back = QelScene::Create(manager, "Back");
        QelStatus readStatus;
        QelColladaReader backReader(manager, 0, &readStatus);
        ASSERT_TRUE(backReader.OpenMemory(text.data(), text.size(), PathIn("out.dae").c_str()));
        ASSERT_TRUE(backReader.Read(back));
    }
    QelNode* BackNode(const char* name) const { return back->GetRootNode()->FindChild(name, true); }

    // ---- The written document ----
    static xmlNode* FindById(xmlNode* element, const char* id)
    {
        for (xmlNode* child = element ? element->children : nullptr; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            if (QelColladaGetAttribute(child, "id") == QelString(id)) return child;
            if (xmlNode* found = FindById(child, id)) return found;
        }
        return nullptr;
    }
    xmlNode* ById(const char* id) const { return FindById(xmlDocGetRootElement(document), id); }
    static std::vector<std::string> ChildNames(xmlNode* element)
    {
        std::vector<std::string> names;
        for (xmlNode* child = element ? element->children : nullptr; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) names.push_back(reinterpret_cast<const char*>(child->name));
        return names;
    }
    static xmlNode* FirstElement(xmlNode* element)
    {
        for (xmlNode* child = element ? element->children : nullptr; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) return child;
        return nullptr;
    }
    // Visits the element and every element below it.
    template <typename Visit> static void ForEachElement(xmlNode* element, Visit visit)
    {
        std::vector<xmlNode*> pending{element};
        while (!pending.empty()) {
            xmlNode* current = pending.back();
            pending.pop_back();
            if (!current) continue;
            visit(current);
            for (xmlNode* child = current->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE) pending.push_back(child);
        }
    }
    static std::string Text(xmlNode* element) { return QelColladaGetText(element).Buffer(); }
    static std::string Attr(xmlNode* element, const char* name) { return QelColladaGetAttribute(element, name).Buffer(); }
    // Whether the text is an NCName, as ids, sids and symbols must be (bytes beyond ASCII taken
    // for letters).
    static bool IsNCName(const std::string& text)
    {
        auto letter = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
        if (text.empty() || !letter(static_cast<unsigned char>(text[0]))) return false;
        return std::all_of(text.begin(), text.end(), [&](char c) {
            const unsigned char u = static_cast<unsigned char>(c);
            return letter(u) || std::isdigit(u) || c == '.' || c == '-';
        });
    }
    // The node element's transform children as "name sid: text".
    static std::vector<std::string> Transforms(xmlNode* node)
    {
        std::vector<std::string> out;
        for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(child->name);
            if (name == "node" || name == "extra" || name.rfind("instance_", 0) == 0) continue;
            out.push_back(name + " " + Attr(child, "sid") + ": " + Text(child));
        }
        return out;
    }

    // ---- Scene building ----
    QelNode* AddNode(const char* name, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        (parent ? parent : Root())->AddChild(node);
        return node;
    }
    // A cube of six quads (points 0..7), below the root.
    QelMesh* Cube(const char* name, QelNode** nodeOut = nullptr)
    {
        QelNode* node = AddNode(name);
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
        mesh->InitControlPoints(8);
        for (int i = 0; i < 8; ++i) mesh->SetControlPointAt(QelVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1), i);
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& face : faces) {
            mesh->BeginPolygon();
            for (int k : face) mesh->AddPolygon(k);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        if (nodeOut) *nodeOut = node;
        return mesh;
    }
    static QelLayer* Layer(QelMesh* mesh, int index)
    {
        while (mesh->GetLayerCount() <= index) mesh->CreateLayer();
        return mesh->GetLayer(index);
    }
    // Normals by polygon vertex, direct: corner q gets (q, 1, 0) normalised loosely.
    static void CornerNormals(QelMesh* mesh)
    {
        QelLayerElementNormal* normals = QelLayerElementNormal::Create(mesh, "");
        normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
        normals->SetReferenceMode(QelReferenceMode::Direct);
        for (int q = 0; q < mesh->GetPolygonVertexCount(); ++q)
            normals->GetDirectArray()->Add<QelVector4>(QelVector4(q * 0.125, 1, 0, 0));
        Layer(mesh, 0)->SetNormals(normals);
    }
    // UVs by polygon vertex, index to direct, on the layer: corner q uses UV q % 4.
    static void CornerUVs(QelMesh* mesh, int layer, double shift)
    {
        QelLayerElementUV* uvs = QelLayerElementUV::Create(mesh, "");
        uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
        uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (int i = 0; i < 4; ++i) uvs->GetDirectArray()->Add<QelVector2>(QelVector2{shift + i * 0.25, 1 - i * 0.25});
        for (int q = 0; q < mesh->GetPolygonVertexCount(); ++q) uvs->GetIndexArray()->Add<int>((q + layer) % 4);
        Layer(mesh, layer)->SetUVs(uvs, QelLayer::kFirstChannel);
    }
    static void ControlPointColors(QelMesh* mesh)
    {
        QelLayerElementVertexColor* colors = QelLayerElementVertexColor::Create(mesh, "");
        colors->SetMappingMode(QelMappingMode::ByControlPoint);
        colors->SetReferenceMode(QelReferenceMode::Direct);
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
            colors->GetDirectArray()->Add<QelColor>(QelColor(i / 8.0, 0.5, 1 - i / 8.0, 1));
        Layer(mesh, 0)->SetVertexColors(colors);
    }
    // The value an element gives corner (p, v), whatever its mapping and reference modes.
    template <typename T> static T At(QelMesh* mesh, QelLayerElement* element, int p, int v)
    {
        const int q = mesh->GetPolygonStart(p) + v;
        int k = q;
        if (element->GetMappingMode() == QelMappingMode::ByControlPoint) k = mesh->GetPolygonVertex(p, v);
        if (element->GetMappingMode() == QelMappingMode::ByPolygon) k = p;
        if (element->GetReferenceMode() != QelReferenceMode::Direct) k = element->GetIndexArray()->GetAt<int>(k);
        return element->GetDirectArray()->GetAt<T>(k);
    }

    QelAnimLayer* SceneLayer()
    {
        if (!animLayer) {
            QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
            animLayer = QelAnimLayer::CreateInContainer(scene, "Base");
            stack->AddMember(animLayer);
        }
        return animLayer;
    }
    // Keys (seconds, value) of one interpolation on the property's channel.
    QelAnimCurve* Keys(QelProperty& property, const char* channel, const std::vector<std::pair<double, double>>& keys,
                       uint32_t interpolation = 4)
    {
        QelAnimCurve* curve = channel ? property.GetCurve(SceneLayer(), property.GetName(), channel, true)
                                      : property.GetCurve(SceneLayer(), true);
        curve->KeyModifyBegin();
        curve->ResizeKeyBuffer(int(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            QelTime time;
            time.SetSeconds(keys[i].first);
            curve->KeySetAll(int(i), time, float(keys[i].second), interpolation, 0x100, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
        }
        curve->KeyModifyEnd();
        return curve;
    }
    // The curve read back in the take of that name (the scene's take, written as a clip).
    static QelAnimCurve* BackCurve(QelScene* in, QelProperty& property, const char* channel, const char* take = "Take")
    {
        QelAnimLayer* layer = nullptr;
        const QelProperty& members = in->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(QelAnimStack::ClassId); ++i) {
            QelAnimStack* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, i));
            if (std::string(stack->GetName()) == take) layer = stack->GetLayer(0);
        }
        return channel ? property.GetCurve(layer, property.GetName(), channel, false) : property.GetCurve(layer, false);
    }
    template <typename T> static std::vector<T*> AllIn(QelScene* in)
    {
        std::vector<T*> objects;
        const QelProperty& members = in->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(T::ClassId); ++i)
            objects.push_back(static_cast<T*>(members.GetSourceObject(T::ClassId, i)));
        return objects;
    }
    static float ValueAt(QelAnimCurve* curve, double seconds)
    {
        QelTime time;
        time.SetSeconds(seconds);
        return curve->Evaluate(time);
    }
    static void ExpectNear(const QelAffineMatrix& a, const QelAffineMatrix& b, double tolerance, const std::string& what)
    {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.data[i], b.data[i], tolerance) << what << " element " << i;
    }

    std::string folder;
    std::string text;
    xmlDoc* document = nullptr;
    QelScene* back = nullptr;
    QelAnimLayer* animLayer = nullptr;
};

