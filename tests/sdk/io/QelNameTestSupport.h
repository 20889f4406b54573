// Shared pieces of the naming tests: a table of names that are hard to carry through an encoding
// (repeats, case variants, suffix and escape markers, parentheses, name spaces, non-ASCII UTF-8,
// empty names, names past 32 characters) and a scene holding one node and one material per name.
#pragma once

#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

inline const std::vector<std::string>& HardNames()
{
    static const std::vector<std::string> names = {
        "", "", "Cube", "Cube", "cube", "CUBE", "cube", "Cube_ncl1_1", "Cube_ncl1_1", "cube_NCL1_1", "Cube_ncl2_ul1",
        "_ncl1_", "_ncl1_3", "x_ncl1", "x_NCL2_", "Arm(12)", "Arm(12)", "arm(12)", "f(x)", "Box()", "(7)",
        "QELASC065", "QELCHR000E9", "qelasc081", "xQELASC", "Scene", "scene", "SCENE", "Scene_ncl1_1", "ns:Cube",
        "ns:Cube", "NS:cube", "a:b:c", "my mesh.001", "my_mesh_001", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89",
        "\xE6\x97\xA5\xE6\x9C\xAC", "x\xF0\x9F\x98\x80", "7up", "_7up", "a_NSclash",
        std::string(40, 'a'), std::string(39, 'a') + "A", std::string(3, 'a') + "A" + std::string(36, 'a'),
    };
    return names;
}

class NamedSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
    }

    // One node below the root and one material per name, in order.
    void AddNamedObjects(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            QelNode* node = QelNode::CreateInContainer(scene, name.c_str());
            ASSERT_NE(node, nullptr);
            scene->GetRootNode()->AddChild(node);
            nodes.push_back(node);
            QelSurfaceMaterial* material = QelSurfaceLambert::CreateInContainer(scene, name.c_str());
            ASSERT_NE(material, nullptr);
            materials.push_back(material);
        }
    }

    static std::vector<std::string> Names(const std::vector<QelNode*>& objects)
    {
        std::vector<std::string> out;
        for (const QelObject* object : objects) out.emplace_back(object->GetName());
        return out;
    }
    static std::vector<std::string> Names(const std::vector<QelSurfaceMaterial*>& objects)
    {
        std::vector<std::string> out;
        for (const QelObject* object : objects) out.emplace_back(object->GetName());
        return out;
    }

    // Every pair of names equal (ignoring ASCII case when foldCase is set) in the list.
    static std::vector<std::string> Repeats(const std::vector<std::string>& names, bool foldCase)
    {
        std::set<std::string> seen;
        std::vector<std::string> repeats;
        for (std::string name : names) {
            if (foldCase)
                for (char& c : name) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (!seen.insert(name).second) repeats.push_back(name);
        }
        return repeats;
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    std::vector<QelNode*> nodes;
    std::vector<QelSurfaceMaterial*> materials;
};
