#include "viewer/Mesh.h"

#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelVector2.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelColor.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "viewer/CacheDeformer.h"
#include "viewer/MeshTriangles.h"
#include "viewer/Skin.h"
#include "viewer/VertexBuffer.h"
#include "viewer/Viewport.h"
#include "viewer/render/ErrorText.h"
#include "viewer/render/Material.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/ShaderConstants.h"

#include <cmath>
#include <cstring>

namespace Tessarin {

int64_t Mesh::totalPolygonCount = 0;

namespace {

constexpr uint8_t kNoCluster = 255;

// Layer-element types the vertex elements read.
int ElementTypeOf(int semantic)
{
    switch (semantic) {
    case kSemanticColor: return int(QelLayerElementType::VertexColor);
    case kSemanticNormal: return int(QelLayerElementType::Normal);
    case kSemanticTangent: return int(QelLayerElementType::Tangent);
    case kSemanticBinormal: return int(QelLayerElementType::Binormal);
    default: return 0;
    }
}

// The UV elements of every layer, channel by channel.
QelArray<QelLayerElementUV*> UVElements(const QelMesh* mesh)
{
    QelArray<QelLayerElementUV*> all;
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        const QelLayer* layer = mesh->GetLayer(l);
        if (!layer) continue;
        const QelArray<QelLayerElementUV*> sets = layer->GetUVSets();
        for (int i = 0; i < sets.GetCount(); ++i)
            if (sets[i]) all.Add(sets[i]);
    }
    return all;
}

// The layer element a vertex element reads; null when the mesh has none.
QelLayerElement* ElementFor(const QelMesh* mesh, const QelArray<QelLayerElementUV*>& uvs, int semantic, int index)
{
    if (semantic == kSemanticTexCoord) return uvs.GetAt(index);
    const int type = ElementTypeOf(semantic);
    if (type == 0) return nullptr;
    const QelLayer* layer = mesh->GetLayerOfType(index, type);
    return layer ? layer->GetLayerElementOfType(type) : nullptr;
}

// Index into the element's direct array for a corner.
int DirectIndex(QelLayerElement* element, int controlPoint, int polygonVertex, int polygon)
{
    int index = 0;
    switch (element->GetMappingMode()) {
    case QelMappingMode::ByControlPoint: index = controlPoint; break;
    case QelMappingMode::ByPolygonVertex: index = polygonVertex; break;
    case QelMappingMode::ByPolygon: index = polygon; break;
    default: index = 0; break;
    }
    if (element->GetReferenceMode() != QelReferenceMode::Direct) {
        QelLayerElementArray* indices = element->GetIndexArray();
        if (!indices || index < 0 || index >= indices->GetCount()) return -1;
        index = indices->GetAt<int>(index);
    }
    return index;
}

void PutFloats(uint32_t* at, const double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        const float f = float(values[i]);
        std::memcpy(at + i, &f, 4);
    }
}

} // namespace

Mesh::Mesh(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    QelMesh* mesh = GetMesh();
    Renderer* renderer = GetRenderer();
    if (!mesh || !renderer) return;
    QelNode* node = mesh->GetNode(0);

    // Meshes without normals get them; one that cannot stays valid and draws nothing.
    if (!mesh->GenerateNormals(false, false, false)) return;

    // The material: the first material-element entry, else the node's first surface material.
    QelObject* sdkMaterial = nullptr;
    const QelLayer* materialLayer = mesh->GetLayerOfType(0, int(QelLayerElementType::Material));
    QelLayerElement* materials = materialLayer ? materialLayer->GetMaterials() : nullptr;
    QelLayerElementArray* materialIndices = materials ? materials->GetIndexArray() : nullptr;
    if (node && materialIndices && materialIndices->GetCount() > 0)
        sdkMaterial = node->GetMaterial(materialIndices->GetAt<int>(0));
    else if (node)
        sdkMaterial = node->GetSourceObject<QelSurfaceMaterial>(0);
    if (sdkMaterial) {
        material = dynamic_cast<Material*>(renderer->GetDrawObject(sdkMaterial));
        if (material && !material->IsValid()) {
            valid = false;
            return;
        }
    }

    layout = MeshLayout;
    // A normal or displacement map, or anisotropic highlights, need a tangent frame.
    if (material && (material->GetReadyTexture(kSlotNormal) || material->GetReadyTexture(kSlotDisplacement) ||
                     material->GetScalars().gSpecularModel == 2)) {
        // Without UV sets the generation reports success with nothing made: no frame either way.
        if (mesh->GenerateTangentsForAllUVSets(false) &&
            mesh->GetLayerCountOfType(int(QelLayerElementType::Tangent)) > 0) {
            layout.AddElement({kSemanticTangent, 0, kFormatFloat3});
            layout.AddElement({kSemanticBinormal, 0, kFormatFloat3});
        } else {
            material->SetTextureEnabled(kSlotNormal, false);
            material->SetTextureEnabled(kSlotDisplacement, false);
        }
    }

    // Deformers: vertex caches, else the first skin.
    const int caches = mesh->GetDeformerCount(kQelDeformerVertexCache);
    for (int i = 0; i < caches; ++i) {
        auto* deformer = static_cast<QelVertexCacheDeformer*>(mesh->GetDeformer(i, kQelDeformerVertexCache));
        // A deformer without a cache, or whose cache cannot be read, has no effect.
        if (!deformer || !CacheDeformer::CanPlay(deformer)) continue;
        deformable = true;
        auto* cache = dynamic_cast<CacheDeformer*>(renderer->GetDrawObject(deformer));
        if (!cache || !cache->IsValid()) {
            valid = false;
            return;
        }
        cacheDeformers.Add(cache);
    }
    if (caches == 0 && mesh->GetDeformerCount(kQelDeformerSkin) > 0) {
        skin = dynamic_cast<Skin*>(renderer->GetDrawObject(mesh->GetDeformer(0, kQelDeformerSkin)));
        if (renderer->ShadowsSupported() && skin && skin->GetClusterCount() > 0) {
            layout.AddElement({kSemanticBlendIndices, 0, kFormatByte4});
            layout.AddElement({kSemanticBlendWeight, 0, kFormatByte4});
        } else {
            deformable = true;
        }
    }

    // One vertex per control point only when every channel is stored that way.
    for (int i = 0; i < layout.GetElementCount() && indexed; ++i) indexed = IsPerControlPoint(layout.GetElement(i));

    mesh->ComputeBBox();
    if (!BuildVertexData()) {
        valid = false;
        return;
    }

    if (deformable) {
        deformedVertexBuffer = new VertexBuffer(*vertexBuffer);
        bool normalsPlayed = false;
        for (int i = 0; i < cacheDeformers.GetCount(); ++i) {
            CacheDeformer* cache = cacheDeformers[i];
            if (!cache->IsActive()) continue;
            cache->SetTargetBuffer(deformedVertexBuffer);
            normalsPlayed = normalsPlayed || cache->GetChannelType() == 1;
        }
        // Played positions without played normals: light the faces as they are.
        if (cacheDeformers.GetCount() > 0 && !normalsPlayed && material) material->UseFacetedNormals();
        if (skin) {
            if (!skin->IsValid()) {
                valid = false;
                return;
            }
            skin->SetTargetBuffer(deformedVertexBuffer);
        }
    }
    totalPolygonCount += mesh->GetPolygonCount();
}

Mesh::~Mesh()
{
    delete vertexBuffer;
    delete deformedVertexBuffer;
}

QelMesh* Mesh::GetMesh() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelMesh::ClassId) ? static_cast<QelMesh*>(sdkObject) : nullptr;
}

bool Mesh::IsTransparent() const
{
    return material && material->IsTransparent();
}

bool Mesh::IsPerControlPoint(const VertexElement& element) const
{
    const QelMesh* mesh = GetMesh();
    switch (element.semantic) {
    case kSemanticPosition: return true;
    case kSemanticBlendIndices:
    case kSemanticBlendWeight: return false;
    default: break;
    }
    const QelArray<QelLayerElementUV*> uvs = UVElements(mesh);
    QelLayerElement* source = ElementFor(mesh, uvs, element.semantic, element.semanticIndex);
    // What the mesh cannot supply does not decide.
    if (!source) return true;
    return source->GetMappingMode() == QelMappingMode::ByControlPoint;
}

int Mesh::GetVertexCount() const
{
    return vertexBuffer ? vertexBuffer->GetVertexCount() : 0;
}

int Mesh::GetVertexControlPoint(int j) const
{
    return indexed ? j : vertexControlPoints.GetAt(j);
}

bool Mesh::BuildVertexData()
{
    const QelMesh* mesh = GetMesh();
    if (!mesh || mesh->GetControlPointsCount() < 1) return false;
    vertexBuffer = new VertexBuffer(layout, mesh, indexed);
    if (!vertexBuffer->IsComplete()) return false;
    const QelArray<QelLayerElementUV*> uvs = UVElements(mesh);
    // The element each vertex element reads, looked up once.
    QelLayerElement* sources[16] = {};
    const int elements = layout.GetElementCount() < 16 ? layout.GetElementCount() : 16;
    for (int e = 0; e < elements; ++e) {
        const VertexElement v = layout.GetElement(e);
        sources[e] = ElementFor(mesh, uvs, v.semantic, v.semanticIndex);
        // Missing UV sets repeat the first one.
        if (!sources[e] && v.semantic == kSemanticTexCoord) sources[e] = uvs.GetAt(0);
    }
    if (!indexed && !vertexControlPoints.Resize(vertexBuffer->GetVertexCount())) return false;

    int k = 0; // triangle corners written so far
    MeshTriangle t;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        if (!GetMeshTriangle(mesh, p, &t)) continue;
        for (int c = 0; c < 3; ++c, ++k) {
            const int cp = t.points[c];
            const int polygonVertex = t.start + c;
            const int slot = indexed ? cp : k;
            uint32_t* vertex = vertexBuffer->GetVertex(slot);
            if (!vertex) return false;
            if (!indexed) vertexControlPoints[k] = cp;
            int offset = 0;
            for (int e = 0; e < layout.GetElementCount(); ++e) {
                const VertexElement v = layout.GetElement(e);
                const int size = VertexLayout::GetComponentCount(v.format);
                uint32_t* at = vertex + offset;
                offset += size;
                if (v.semantic == kSemanticPosition) {
                    const QelVector4 point = mesh->GetControlPointAt(cp);
                    PutFloats(at, &point.x, 3);
                    continue;
                }
                if (v.semantic == kSemanticBlendIndices || v.semantic == kSemanticBlendWeight) {
                    uint8_t bytes[4] = {kNoCluster, kNoCluster, kNoCluster, kNoCluster};
                    if (v.semantic == kSemanticBlendWeight) std::memset(bytes, 0, 4);
                    if (const SkinInfluence* influence = skin ? skin->GetInfluence(cp) : nullptr) {
                        for (int i = 0; i < 4; ++i) {
                            if (v.semantic == kSemanticBlendIndices)
                                bytes[i] = influence->clusterIndex[i] >= 0 ? uint8_t(influence->clusterIndex[i]) : kNoCluster;
                            else
                                bytes[i] = uint8_t(influence->weight[i] * 255.0f);
                        }
                    }
                    std::memcpy(at, bytes, 4);
                    continue;
                }
                QelLayerElement* source = e < 16 ? sources[e] : nullptr;
                if (!source) continue;
                const int index = DirectIndex(source, cp, polygonVertex, p);
                if (index < 0) continue;
                double values[4] = {};
                switch (v.semantic) {
                case kSemanticColor: {
                    const QelColor colour = static_cast<QelLayerElementTemplate<QelColor>*>(source)->GetDirectItem(index);
                    values[0] = colour[0];
                    values[1] = colour[1];
                    values[2] = colour[2];
                    break;
                }
                case kSemanticTexCoord: {
                    const QelVector2 uv = static_cast<QelLayerElementTemplate<QelVector2>*>(source)->GetDirectItem(index);
                    values[0] = uv.x;
                    values[1] = -uv.y;
                    break;
                }
                default: {
                    // Normals, tangents and binormals are all four-double vectors.
                    const QelVector4 vector = static_cast<QelLayerElementTemplate<QelVector4>*>(source)->GetDirectItem(index);
                    values[0] = vector.x;
                    values[1] = vector.y;
                    values[2] = vector.z;
                    break;
                }
                }
                PutFloats(at, values, size < 4 ? size : 3);
            }
        }
    }
    return true;
}

bool Mesh::Evaluate(const QelTime& time)
{
    if (material && !material->Evaluate(time)) return false;
    Renderer* renderer = GetRenderer();
    if (!renderer || !renderer->DeformationsEnable) return true;
    if (cacheDeformers.GetCount() > 0) {
        for (int i = 0; i < cacheDeformers.GetCount(); ++i)
            if (cacheDeformers[i]->IsActive() && !cacheDeformers[i]->Evaluate(time)) return false;
        return true;
    }
    return skin ? skin->Evaluate(time) : true;
}

bool Mesh::Draw()
{
    Renderer* renderer = GetRenderer();
    if (!renderer) return false;
    if (material) {
        if (!material->Draw()) return false;
    } else {
        renderer->SetDefaultMaterial();
    }
    if (!renderer->DeformationsEnable) return true;
    if (cacheDeformers.GetCount() > 0) {
        for (int i = 0; i < cacheDeformers.GetCount(); ++i)
            if (cacheDeformers[i]->IsActive() && !cacheDeformers[i]->Draw()) return false;
        return true;
    }
    return skin ? skin->Draw() : true;
}

namespace {

// A position rounded to the weld tolerance: equal keys within 1e-5 compare equal in the order.
struct PositionKey {
    double x, y, z;
};

struct PositionLess {
    bool operator()(const PositionKey& a, const PositionKey& b) const
    {
        constexpr double e = 1e-5;
        if (a.x - b.x < -e) return true;
        if (std::fabs(a.x - b.x) < e) {
            if (a.y - b.y < -e) return true;
            if (std::fabs(a.y - b.y) < e) return a.z - b.z < -e;
        }
        return false;
    }
};

struct EdgePair {
    uint32_t first[2];
    uint32_t second[2];
};

} // namespace

bool Mesh::BuildPatchIndices(const QelMesh* mesh, bool indexed, QelArray<uint32_t>* patches)
{
    if (!mesh || !patches || mesh->GetPolygonCount() > kMaxPatchPolygons) return false;
    patches->Clear();
    // Welded position ids of the control points.
    QelRedBlackTree<PositionKey, int, PositionLess> welded;
    QelArray<int> positionId;
    if (!positionId.Resize(mesh->GetControlPointsCount())) return false;
    for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
        const QelVector4 p = mesh->GetControlPointAt(i);
        const auto inserted = welded.Insert(PositionKey{p.x, p.y, p.z}, welded.GetCount());
        if (!inserted.node) return false;
        positionId[i] = inserted.node->value;
    }
    // Per position edge (ordered ids), the first and the last vertex edge seen on it.
    QelRedBlackTree<uint64_t, EdgePair> edges;
    struct Triangle {
        uint32_t v[3];
        int q[3];
    };
    QelArray<Triangle> triangles;
    MeshTriangle t;
    uint32_t corner = 0;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        if (!GetMeshTriangle(mesh, p, &t)) continue;
        Triangle tri;
        for (int c = 0; c < 3; ++c) {
            tri.v[c] = indexed ? uint32_t(t.points[c]) : corner++;
            tri.q[c] = positionId[t.points[c]];
        }
        if (triangles.Add(tri) < 0) return false;
        for (int e = 0; e < 3; ++e) {
            uint32_t a = tri.v[e], b = tri.v[(e + 1) % 3];
            int qa = tri.q[e], qb = tri.q[(e + 1) % 3];
            if (qb < qa) {
                std::swap(a, b);
                std::swap(qa, qb);
            }
            const uint64_t key = uint64_t(uint32_t(qa)) << 32 | uint32_t(qb);
            const auto found = edges.Insert(key, EdgePair{{a, b}, {a, b}});
            if (!found.node) return false;
            if (!found.inserted) {
                found.node->value.second[0] = a;
                found.node->value.second[1] = b;
            }
        }
    }
    if (!patches->Resize(triangles.GetCount() * 9)) return false;
    for (int i = 0; i < triangles.GetCount(); ++i) {
        const Triangle& tri = triangles[i];
        uint32_t* out = &(*patches)[i * 9];
        out[0] = tri.v[0];
        out[1] = tri.v[1];
        out[2] = tri.v[2];
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = tri.v[e], b = tri.v[(e + 1) % 3];
            int qa = tri.q[e], qb = tri.q[(e + 1) % 3];
            if (qb < qa) std::swap(qa, qb);
            const auto* node = edges.Find(uint64_t(uint32_t(qa)) << 32 | uint32_t(qb));
            uint32_t pair[2] = {0, 0};
            if (node) {
                const EdgePair& f = node->value;
                // The neighbour's copy of this edge, in this edge's direction.
                if (a == f.first[0] && b == f.first[1]) pair[0] = f.second[0], pair[1] = f.second[1];
                else if (a == f.first[1] && b == f.first[0]) pair[0] = f.second[1], pair[1] = f.second[0];
                else if (a == f.second[0] && b == f.second[1]) pair[0] = f.first[0], pair[1] = f.first[1];
                else if (a == f.second[1] && b == f.second[0]) pair[0] = f.first[1], pair[1] = f.first[0];
            }
            out[3 + 2 * e] = pair[0];
            out[4 + 2 * e] = pair[1];
        }
    }
    return true;
}

MeshDX11::MeshDX11(QelObject* object, Viewport* owner) : Mesh(object, owner)
{
    auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (!renderer || !valid) return;
    device = renderer->GetDevice();
    context = renderer->GetContext();
    cbPerMesh = renderer->GetConstantBuffer(RendererDX11::kCbPerMesh);
    const VertexBuffer* source = SourceBuffer();
    if (source && source->GetVertexCount() > 0 && source->GetStride() > 0) {
        const uint32_t bytes = uint32_t(source->GetVertexDataSize());
        if (deformable)
            RendererDX11::CreateDynamicVertexBuffer(&gpuVertexBuffer, bytes, device);
        else
            RendererDX11::CreateStaticVertexBuffer(&gpuVertexBuffer, bytes, source->GetVertexData(), device);
        // The dynamic buffer is filled before its first draw.
        if (gpuVertexBuffer && deformable) RendererDX11::Upload(gpuVertexBuffer, source->GetVertexData(), bytes, context);
        gpuVertexCount = uint32_t(source->GetVertexCount());
        gpuStride = uint32_t(source->GetStride()) * 4;
        if (indexed && source->GetIndexCount() > 0) {
            RendererDX11::CreateStaticIndexBuffer(&gpuIndexBuffer, uint32_t(source->GetIndexDataSize()),
                                                  source->GetIndexData(), device);
            gpuIndexCount = uint32_t(source->GetIndexCount());
        }
        QelArray<uint32_t> patches;
        if (renderer->TessellationSupported() && BuildPatchIndices(GetMesh(), indexed, &patches) &&
            patches.GetCount() > 0) {
            RendererDX11::CreateStaticIndexBuffer(&gpuPatchIndexBuffer, uint32_t(patches.GetCount()) * 4,
                                                  patches.GetArray(), device);
            gpuPatchIndexCount = uint32_t(patches.GetCount());
            hullShader = renderer->GetHullShader();
            domainShader = renderer->GetDomainShader();
            wireframeDomainShader = renderer->GetWireframeDomainShader();
        }
        renderer->GetShadersForLayout(source->GetLayout(), &vertexShader, &inputLayout);
    }
    // The GPU copy is all a static mesh needs.
    if (!deformable) {
        delete vertexBuffer;
        vertexBuffer = nullptr;
    }
}

MeshDX11::~MeshDX11()
{
    Platform::Gfx::SafeRelease(gpuVertexBuffer);
    Platform::Gfx::SafeRelease(gpuIndexBuffer);
    Platform::Gfx::SafeRelease(gpuPatchIndexBuffer);
}

const VertexBuffer* MeshDX11::SourceBuffer() const
{
    Renderer* renderer = GetRenderer();
    if (deformable && deformedVertexBuffer && renderer && renderer->DeformationsEnable) return deformedVertexBuffer;
    return vertexBuffer;
}

bool MeshDX11::Evaluate(const QelTime& time)
{
    if (!Mesh::Evaluate(time)) return false;
    const VertexBuffer* source = SourceBuffer();
    if (deformable && gpuVertexBuffer && source)
        RendererDX11::Upload(gpuVertexBuffer, source->GetVertexData(), uint32_t(source->GetVertexDataSize()), context);
    return true;
}

bool MeshDX11::Draw()
{
    if (!Mesh::Draw()) return false;
    auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (!renderer || !context || !gpuVertexBuffer || !vertexShader || !inputLayout) return true;
    using namespace Platform::Gfx;
    context->IASetInputLayout(inputLayout);
    context->VSSetShader(vertexShader);
    const uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &gpuVertexBuffer, &gpuStride, &offset);
    CbPerMesh constants{};
    const bool patches = renderer->TessellationActive() && gpuPatchIndexBuffer;
    constants.gTessellationEnabled = patches;
    RendererDX11::Upload(cbPerMesh, &constants, sizeof(constants), context);
    context->VSSetConstantBuffers(kSlotPerMesh, 1, &cbPerMesh);
    if (patches) {
        context->HSSetShader(hullShader);
        // Patches drawn as lines take a domain program of their own (see the renderer).
        const bool lines = renderer->ShadingMode == kShadingWireframe && wireframeDomainShader;
        context->DSSetShader(lines ? wireframeDomainShader : domainShader);
        context->IASetPrimitiveTopology(PrimitiveTopology::PatchList9);
        context->IASetIndexBuffer(gpuPatchIndexBuffer, Format::R32_Uint, 0);
        context->DrawIndexed(gpuPatchIndexCount, 0, 0);
        return true;
    }
    context->HSSetShader(nullptr);
    context->DSSetShader(nullptr);
    context->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
    if (gpuIndexBuffer) {
        context->IASetIndexBuffer(gpuIndexBuffer, Format::R32_Uint, 0);
        context->DrawIndexed(gpuIndexCount, 0, 0);
    } else {
        context->Draw(gpuVertexCount, 0);
    }
    return true;
}

} // namespace Tessarin
