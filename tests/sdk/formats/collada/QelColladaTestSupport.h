// The COLLADA reader tests' fixture: a manager collecting notes, a scene, documents built from
// small texts (libraries and visual-scene nodes) and read from memory, and readers of what the
// reader built.
#pragma once

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ColladaTest : public ::testing::Test {
public:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(QelUserNotification::GetOrCreate(manager, "", ""), nullptr);
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        reader.reset();
        if (manager) manager->Destroy();
    }

    // A fresh manager and scene, for tests that read several documents.
    void Reset()
    {
        TearDown();
        manager = nullptr;
        status = QelStatus();
        SetUp();
    }

    // The first layer of the animation stack of that name; null when there is none.
    QelAnimLayer* LayerOf(const char* stackName) const
    {
        for (QelAnimStack* stack : All<QelAnimStack>())
            if (std::string(stack->GetName()) == stackName)
                return static_cast<QelAnimLayer*>(stack->GetRootProperty().GetSourceObject(QelAnimLayer::ClassId, 0));
        return nullptr;
    }
    // The property's curve of that channel in the stack's first layer; null when there is none.
    QelAnimCurve* Curve(QelProperty& property, const char* channel, const char* stack = "Take 001") const
    {
        QelAnimLayer* layer = LayerOf(stack);
        return layer ? property.GetCurve(layer, property.GetName(), channel, false) : nullptr;
    }
    static double At(QelAnimCurve* curve, double seconds)
    {
        QelTime time;
        time.SetSeconds(seconds);
        return curve->Evaluate(time);
    }

    static constexpr const char* kAsset = "<asset><unit meter=\"0.01\"/><up_axis>Y_UP</up_axis></asset>";

    // A whole document: asset, libraries, and one visual scene "S" holding the nodes.
    static std::string Doc(const std::string& libraries, const std::string& nodes, const std::string& asset = kAsset,
                           const char* version = "1.4.1")
    {
        return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"") +
               version + "\">" + asset + libraries +
               "<library_visual_scenes><visual_scene id=\"S\" name=\"Scene\">" + nodes +
               "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>";
    }

    // Opens the text with a reader of its own (kept for queries) and reads it into the scene.
    bool Read(const std::string& text, const char* fileName = "/data/scenes/test.dae")
    {
        reader = std::make_unique<QelColladaReader>(manager, 0, &status);
        return reader->OpenMemory(text.data(), text.size(), fileName) && reader->Read(scene);
    }

    QelNode* Root() const { return scene->GetRootNode(); }
    QelNode* Find(const char* name) const { return Root()->FindChild(name, true); }
    QelMesh* MeshOf(const char* name) const
    {
        QelNode* node = Find(name);
        return node ? node->GetMesh() : nullptr;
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
    template <typename T> static std::vector<T> Items(QelLayerElementArray* array)
    {
        std::vector<T> items;
        if (!array) return items;
        for (int i = 0; i < array->GetCount(); ++i) items.push_back(array->GetAt<T>(i));
        return items;
    }
    static QelDouble3 Get3(const QelProperty& property) { return property.Get<QelDouble3>(); }
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> notes;
        QelUserNotification* notification = manager->GetUserNotification();
        QelNotificationEntry* entry = notification ? notification->GetEntry(kQelNotificationFile) : nullptr;
        for (int i = 0; entry && i < entry->GetDetailCount(); ++i) notes.push_back(entry->GetDetail(i)->Buffer());
        return notes;
    }
    bool HasNote(const std::string& text) const
    {
        for (const std::string& note : Notes())
            if (note == text) return true;
        return false;
    }
    bool HasNoteStarting(const std::string& text) const
    {
        for (const std::string& note : Notes())
            if (note.rfind(text, 0) == 0) return true;
        return false;
    }
    // Every object of the class in the scene, in creation order.
    template <typename T> std::vector<T*> All() const
    {
        std::vector<T*> objects;
        const QelProperty& root = scene->GetRootProperty();
        for (int i = 0; i < root.GetSourceObjectCount(T::ClassId); ++i)
            objects.push_back(static_cast<T*>(root.GetSourceObject(T::ClassId, i)));
        return objects;
    }

    // One <animation> of the id: input times, outputs of the stride, optional interpolations and
    // tangents, one channel to the target.
    static std::string Animation(const std::string& id, const std::string& target, const std::string& times,
                                 const std::string& outputs, int stride, const std::string& interpolations = "",
                                 const std::string& inTangents = "", const std::string& outTangents = "",
                                 int tangentStride = 1, const std::string& extra = "")
    {
        auto count = [](const std::string& text) {
            int n = 0;
            bool inWord = false;
            for (char c : text) {
                const bool space = c == ' ';
                if (!space && !inWord) ++n;
                inWord = !space;
            }
            return n;
        };
        const int keys = count(times);
        auto source = [&](const char* suffix, const std::string& values, int accessorStride, bool names = false) {
            if (values.empty()) return std::string();
            const std::string array = names ? "Name_array" : "float_array";
            return "<source id=\"" + id + suffix + "\"><" + array + ">" + values + "</" + array +
                   "><technique_common><accessor count=\"" + std::to_string(keys) + "\" stride=\"" +
                   std::to_string(accessorStride) + "\"/></technique_common></source>";
        };
        std::string text = "<animation id=\"" + id + "\">" + extra + source("-in", times, 1) +
                           source("-out", outputs, stride) + source("-interp", interpolations, 1, true) +
                           source("-intan", inTangents, tangentStride) + source("-outtan", outTangents, tangentStride) +
                           "<sampler id=\"" + id + "-s\"><input semantic=\"INPUT\" source=\"#" + id + "-in\"/>"
                           "<input semantic=\"OUTPUT\" source=\"#" + id + "-out\"/>";
        if (!interpolations.empty()) text += "<input semantic=\"INTERPOLATION\" source=\"#" + id + "-interp\"/>";
        if (!inTangents.empty()) text += "<input semantic=\"IN_TANGENT\" source=\"#" + id + "-intan\"/>";
        if (!outTangents.empty()) text += "<input semantic=\"OUT_TANGENT\" source=\"#" + id + "-outtan\"/>";
        return text + "</sampler><channel source=\"#" + id + "-s\" target=\"" + target + "\"/></animation>";
    }
    // A small square (4 points) with normals and UVs as a <geometry> of that id.
    static std::string Square(const char* id, const std::string& primitives)
    {
        return std::string("<geometry id=\"") + id + "\" name=\"" + id + "\"><mesh>"
               "<source id=\"" + id + "-pos\"><float_array id=\"" + id + "-pos-a\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array>"
               "<technique_common><accessor source=\"#" + id + "-pos-a\" count=\"4\" stride=\"3\"/></technique_common></source>"
               "<source id=\"" + id + "-nrm\"><float_array count=\"18\">0 0 1 0 0 2 0 0 3 0 0 4 0 0 5 0 0 6</float_array>"
               "<technique_common><accessor count=\"6\" stride=\"3\"/></technique_common></source>"
               "<source id=\"" + id + "-uv0\"><float_array count=\"8\">0 0 1 0 1 1 0 1</float_array>"
               "<technique_common><accessor count=\"4\" stride=\"2\"/></technique_common></source>"
               "<source id=\"" + id + "-uv1\"><float_array count=\"12\">5 5 9 6 6 9 7 7 9 8 8 9</float_array>"
               "<technique_common><accessor count=\"4\" stride=\"3\"/></technique_common></source>"
               "<vertices id=\"" + id + "-vtx\"><input semantic=\"POSITION\" source=\"#" + id + "-pos\"/></vertices>" +
               primitives + "</mesh></geometry>";
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelStatus status;
    std::unique_ptr<QelColladaReader> reader;
};
