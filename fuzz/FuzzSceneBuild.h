// What the fuzz targets that build a scene from bytes share: one manager and one scene made once
// (a scene is costly to create and to clear), emptied of what each run added, the triangulation
// mesh's chunks kept between runs (FuzzChunkReuse.h), and a mesh built
// from the bytes:
//   byte 0: flags (bit 1 smoothing by edge, bit 2 corner UVs; the caller reads the others)
//   byte 1: point count - 1 (mod 64), then three int8 coordinates per point
//   then polygons: a size byte (mod 48), a material byte, then one corner byte per corner
//   (mod points + 2, minus 1: -1 and one past the last point name nothing)
#pragma once

#include "fuzz/FuzzChunkReuse.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstddef>
#include <cstdint>

namespace FuzzSceneBuild {

// The chunk reuse goes in before the manager makes the first SDK block.
inline QelManager* Manager()
{
    static QelManager* manager = (FuzzChunkReuse::Install(), QelManager::Create());
    return manager;
}

// Made once. Each run destroys the members it added.
struct Fixture {
    QelScene* scene = QelScene::Create(Manager(), "fuzz");
    QelArray<QelObject*> kept; // the members of the empty scene

    Fixture()
    {
        const QelProperty& members = scene->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(); ++i) kept.Add(members.GetSourceObject(i));
    }

    void Empty()
    {
        QelNode* root = scene->GetRootNode();
        while (root->GetChildCount() > 0) root->RemoveChild(root->GetChild(0));
        const QelProperty& members = scene->GetRootProperty();
        for (bool found = true; found;) {
            found = false;
            for (int i = 0; i < members.GetSourceObjectCount() && !found; ++i) {
                QelObject* member = members.GetSourceObject(i);
                if (kept.Find(member) >= 0) continue;
                member->Destroy();
                found = true;
            }
        }
        // The evaluator keeps a result per node it was asked about, the destroyed ones too: kept
        // from run to run they would grow, and each run would end with more blocks than it began
        // with, which sends libFuzzer into a whole-heap leak scan after every run.
        if (QelAnimEvaluator* evaluator = scene->GetAnimationEvaluator()) evaluator->Reset();
    }
};

inline QelMesh* BuildMesh(QelScene* scene, const uint8_t* data, size_t size, uint8_t flags, bool& damaged)
{
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "fuzz");
    if (!mesh || size < 2) return mesh;
    size_t at = 1;
    const int points = data[at++] % 64 + 1;
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i, at += 3) {
        if (at + 3 > size) {
            mesh->SetControlPointAt(QelVector4(i, -i, 0.5 * i, 1), i);
            continue;
        }
        mesh->SetControlPointAt(QelVector4(int8_t(data[at]), int8_t(data[at + 1]), int8_t(data[at + 2]), 1), i);
    }
    mesh->CreateLayer();
    QelLayerElementMaterial* materials = QelLayerElementMaterial::Create(mesh, "");
    materials->SetMappingMode(QelMappingMode::ByPolygon);
    materials->SetReferenceMode(QelReferenceMode::IndexToDirect);
    int corners = 0;
    while (at + 2 <= size && corners < 4096) {
        const int n = data[at++] % 48;
        const int material = int(data[at++] % 5) - 1;
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int k = 0; k < n && at < size; ++k, ++corners) {
            const int corner = int(data[at++] % (points + 2)) - 1;
            damaged = damaged || corner < 0 || corner >= points;
            mesh->AddPolygon(corner, -1);
        }
        mesh->EndPolygon();
        materials->GetIndexArray()->Add<int>(material);
    }
    mesh->GetLayer(0)->SetMaterials(materials);
    if (flags & 2) {
        // Edge flags from the corner bytes: smooth unless the corner's byte is odd.
        if (mesh->BuildEdges()) {
            QelLayerElementSmoothing* smoothing = QelLayerElementSmoothing::Create(mesh, "");
            smoothing->SetMappingMode(QelMappingMode::ByEdge);
            smoothing->SetReferenceMode(QelReferenceMode::Direct);
            for (int e = 0; e < mesh->GetEdgeCount(); ++e) smoothing->GetDirectArray()->Add<int>(e % 3 != 0);
            mesh->GetLayer(0)->SetSmoothing(smoothing);
        }
    }
    if (flags & 4) {
        QelLayerElementUV* uvs = QelLayerElementUV::Create(mesh, "uv");
        uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
        uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (int k = 0; k < 4; ++k) uvs->GetDirectArray()->Add(QelVector2(k & 1, k >> 1));
        for (int k = 0; k < mesh->GetPolygonVertexCount(); ++k) uvs->GetIndexArray()->Add<int>(k % 5);
        mesh->GetLayer(0)->SetUVs(uvs, 14);
    }
    return mesh;
}

} // namespace FuzzSceneBuild
