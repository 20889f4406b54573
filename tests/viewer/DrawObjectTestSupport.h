// Meshes for the draw-object tests: points and triangles, with normal and UV elements mapped as
// asked, made in the fixture's scene so that clearing it releases every draw object.
#pragma once

#include "tests/viewer/ViewerTestSupport.h"

#include "sdk/core/QelVector2.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "viewer/Mesh.h"

namespace ViewerTest {

class DrawObjectFixture : public ViewerFixture {
protected:
    QelMesh* MakeMesh(const std::vector<QelVector4>& points, const std::vector<std::vector<int>>& polygons)
    {
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "Mesh");
        mesh->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], int(i));
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int c : polygon) mesh->AddPolygon(c, -1);
            mesh->EndPolygon();
        }
        return mesh;
    }

    static QelLayer* Layer(QelMesh* mesh, int index = 0)
    {
        while (mesh->GetLayerCount() <= index) mesh->CreateLayer();
        return mesh->GetLayer(index);
    }

    // Normals given per control point or per polygon vertex (direct).
    static void AddNormals(QelMesh* mesh, QelMappingMode mode, const std::vector<QelVector4>& normals)
    {
        QelLayerElementNormal* element = QelLayerElementNormal::Create(mesh, "");
        element->SetMappingMode(mode);
        element->SetReferenceMode(QelReferenceMode::Direct);
        for (const QelVector4& n : normals) element->GetDirectArray()->Add(n);
        Layer(mesh)->SetNormals(element);
    }

    static void AddUVs(QelMesh* mesh, QelMappingMode mode, const std::vector<QelVector2>& uvs, int layer = 0,
                       QelReferenceMode reference = QelReferenceMode::Direct, const std::vector<int>& indices = {})
    {
        QelLayerElementUV* element = QelLayerElementUV::Create(mesh, "uv");
        element->SetMappingMode(mode);
        element->SetReferenceMode(reference);
        for (const QelVector2& uv : uvs) element->GetDirectArray()->Add(uv);
        for (int i : indices) element->GetIndexArray()->Add(i);
        Layer(mesh, layer)->SetUVs(element);
    }

    // A node holding the mesh, with the material when given.
    QelNode* Hold(QelNodeAttribute* attribute, QelObject* material = nullptr, const char* name = "Node")
    {
        QelNode* node = AddNode(name, attribute);
        if (material) node->AddMaterial(material);
        return node;
    }

    template <typename T> T* DrawObjectOf(QelObject* object)
    {
        return dynamic_cast<T*>(renderer->GetDrawObject(object));
    }

    // The vertex element's floats of vertex i.
    static std::vector<float> Floats(const VertexBuffer* buffer, int i, int semantic, int index, int count)
    {
        std::vector<float> out(static_cast<size_t>(count), 0.0f);
        const uint32_t* at = buffer->GetElement(i, semantic, index);
        if (at) std::memcpy(out.data(), at, size_t(count) * 4);
        return out;
    }
};

// A unit square in z = 0 of two triangles over four points, counter-clockwise seen from +z.
inline std::vector<QelVector4> SquarePoints()
{
    return {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
}
inline std::vector<std::vector<int>> SquareTriangles()
{
    return {{0, 1, 2}, {0, 2, 3}};
}

} // namespace ViewerTest
