// A scene fixture for the renderer tests: geometry drawn by RenderTestMesh under nodes of the SDK
// scene, lights, materials and texture files written to a scratch folder.
#pragma once

#include "tests/sdk/core/QelFileTestSupport.h"
#include "tests/viewer/render/RenderTestMesh.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

namespace ViewerTest {

class RenderSceneFixture : public ViewerFixture {
protected:
    // A node whose mesh attribute is drawn from the vertices (TangentMeshLayout) with the material.
    QelNode* AddGeometry(const char* name, const std::vector<TangentVertex>& vertices,
                         const std::vector<uint32_t>& indices, QelObject* sdkMaterial,
                         const std::vector<uint32_t>& patches = {})
    {
        // The SDK mesh holds the vertices as points (no polygons): its node draws it, and scene
        // preparation takes the scene box from them.
        QelMesh* mesh = QelMesh::CreateInContainer(scene, name);
        mesh->InitControlPoints(vertices.empty() ? 1 : int(vertices.size()));
        for (size_t i = 0; i < vertices.size(); ++i) {
            const TangentVertex& v = vertices[i];
            mesh->SetControlPointAt(QelVector4(v.p[0], v.p[1], v.p[2], 1.0), int(i));
        }
        QelNode* node = AddNode(name, mesh);
        Material* material = nullptr;
        if (sdkMaterial) {
            node->AddMaterial(sdkMaterial);
            material = static_cast<Material*>(renderer->GetDrawObject(sdkMaterial));
        }
        new RenderTestMesh(mesh, viewport.get(), TangentMeshLayout, vertices.data(), uint32_t(vertices.size()), indices,
                           patches, material);
        return node;
    }

    QelLight* AddLight(int type, double x, double y, double z, double rx = 0, double ry = 0, double rz = 0)
    {
        QelLight* light = QelLight::CreateInContainer(scene, "Light");
        light->LightType.Set(type);
        WriteVector(light->Color, 1, 1, 1);
        light->Intensity.Set(100.0);
        QelNode* node = AddNode("LightNode", light);
        WriteVector(node->LclTranslation, x, y, z);
        WriteVector(node->LclRotation, rx, ry, rz);
        return light;
    }

    QelSurfacePhong* AddPhong(const char* name, double r, double g, double b)
    {
        QelSurfacePhong* phong = QelSurfacePhong::CreateInContainer(scene, name);
        WriteVector(phong->DiffuseColor, r, g, b);
        WriteVector(phong->SpecularColor, 1, 1, 1);
        phong->ShininessExponent.Set(20.0);
        WriteVector(phong->AmbientColor, 0.1, 0.1, 0.1);
        return phong;
    }

    // A file texture reading a PNG of the pixels written into the scratch folder.
    QelFileTexture* AddPngTexture(const char* name, const std::vector<Rgba>& pixels, uint32_t w, uint32_t h)
    {
        const std::string path = folder / (std::string(name) + ".png");
        EXPECT_TRUE(WritePng(path, pixels, w, h));
        QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, name);
        texture->SetFileName(path.c_str());
        return texture;
    }

    void HideGrid() { renderer->ShowGrid = false; }

    QelScratchFolder folder;
};

} // namespace ViewerTest
