// Nodes for scene tests: a node made in the scene and hung below a parent (the root by default),
// and such a node carrying an axis-aligned box mesh.
#pragma once

#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

inline QelNode* MakeSceneNode(QelScene* scene, const char* name, QelNode* parent = nullptr)
{
    QelNode* made = QelNode::CreateInContainer(scene, name);
    EXPECT_NE(made, nullptr);
    if (made) {
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(made));
    }
    return made;
}

// A node below the root holding a box mesh (six faces of two triangles, outward) from corner low to corner high,
// both named `name`; null when either cannot be made.
inline QelNode* MakeBoxNode(QelScene* scene, const char* name, const QelVector4& low, const QelVector4& high)
{
    QelNode* node = MakeSceneNode(scene, name);
    QelMesh* mesh = QelMesh::CreateInContainer(scene, name);
    EXPECT_TRUE(node && mesh);
    if (!node || !mesh) return nullptr;
    mesh->InitControlPoints(8);
    for (int i = 0; i < 8; ++i)
        mesh->SetControlPointAt(QelVector4(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z, 1.0),
                                i);
    static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Two triangles a face: the node's ray test takes triangle meshes only.
    for (const auto& face : kFaces) {
        for (int half = 0; half < 2; ++half) {
            mesh->BeginPolygon();
            for (int corner : {face[0], face[1 + half], face[2 + half]}) mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
    }
    node->SetNodeAttribute(mesh);
    return node;
}
