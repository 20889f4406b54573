// Mesh tests: a fixture that builds meshes from point and polygon lists.
#pragma once

#include "QelGeometryTestSupport.h"

#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"

#include <initializer_list>
#include <vector>

class MeshTest : public GeometryTest {
protected:
    using Polygon = std::vector<int>;

    QelMesh* NewMesh(const std::vector<QelVector4>& points, const std::vector<Polygon>& polygons)
    {
        QelMesh* mesh = QelMesh::Create(manager, "Mesh");
        EXPECT_NE(mesh, nullptr);
        if (!mesh) return nullptr;
        mesh->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], int(i));
        AddPolygons(mesh, polygons);
        return mesh;
    }

    static void AddPolygons(QelMesh* mesh, const std::vector<Polygon>& polygons)
    {
        for (const Polygon& polygon : polygons) {
            mesh->BeginPolygon(-1, -1, -1, true);
            for (int c : polygon) mesh->AddPolygon(c, -1);
            mesh->EndPolygon();
        }
    }

    // The unit cube of eight points (the edges only look at the topology).
    QelMesh* NewCube()
    {
        std::vector<QelVector4> points;
        for (int i = 0; i < 8; ++i) points.emplace_back(double(i & 1), double((i >> 1) & 1), double(i >> 2), 1.0);
        return NewMesh(points, {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}, {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}});
    }

    static std::vector<int> Edges(const QelMesh* mesh)
    {
        std::vector<int> edges;
        for (int i = 0; i < mesh->GetEdgeCount(); ++i) edges.push_back(mesh->GetEdgeStart(i));
        return edges;
    }

    static std::vector<int> Items(QelLayerElementArray* array)
    {
        std::vector<int> items;
        if (!array) return items;
        for (int i = 0; i < array->GetCount(); ++i) items.push_back(array->GetAt<int>(i));
        return items;
    }

    static std::vector<int> Vertices(const QelMesh* mesh)
    {
        const int* pv = mesh->GetPolygonVertices();
        return pv ? std::vector<int>(pv, pv + mesh->GetPolygonVertexCount()) : std::vector<int>();
    }
};

inline void ExpectVector(const QelVector4& actual, const QelVector4& expected, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-9) << what;
}
