#include "viewer/Skin.h"

#include "platform/gfx/GfxDeviceContext.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "viewer/Matrix4F.h"
#include "viewer/Mesh.h"
#include "viewer/Node.h"
#include "viewer/VertexBuffer.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/ShaderConstants.h"

#include <cstring>

namespace Tessarin {

namespace {

// Skinning types the matrices are computed for: rigid and linear.
constexpr int kSkinningRigid = 0;
constexpr int kSkinningLinear = 1;
constexpr int kLinkAdditive = 1;

// The staging block every skin writes before its upload.
TbPerSkin gSkinImage;

// Every skin shares the renderer's tbPerSkin: the stamp of the matrices it holds, and the buffer.
uint64_t gLastMatrixStamp = 0;
const Platform::Gfx::Buffer* gLoadedBuffer = nullptr;
uint64_t gLoadedStamp = 0;

// The node draw object of an SDK node, evaluated at the time.
Node* EvaluatedNode(Renderer* renderer, QelNode* node, const QelTime& time)
{
    auto* drawNode = renderer ? dynamic_cast<Node*>(renderer->GetDrawObject(node)) : nullptr;
    if (drawNode) drawNode->Evaluate(time);
    return drawNode;
}

} // namespace

Skin::Skin(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    QelSkin* skin = GetSkin();
    if (!skin) return;
    skinnedMesh = skin->GetDestinationObject<QelMesh>(0);
    if (!skinnedMesh) return;
    controlPointCount = skinnedMesh->GetControlPointsCount();

    // The linked clusters of every skin of the mesh, in deformer then cluster order.
    const int skins = skinnedMesh->GetDeformerCount(kQelDeformerSkin);
    for (int s = 0; s < skins && clusters.GetCount() < kMaxClusters; ++s) {
        auto* other = static_cast<QelSkin*>(skinnedMesh->GetDeformer(s, kQelDeformerSkin));
        for (int c = 0; other && c < other->GetClusterCount() && clusters.GetCount() < kMaxClusters; ++c) {
            QelCluster* cluster = other->GetCluster(c);
            if (cluster && cluster->GetLink()) clusters.Add(cluster);
        }
    }
    clusterCount = clusters.GetCount();
    if (clusterCount == 0) return;

    clusterMatrices.Resize(clusterCount);
    for (int i = 0; i < clusterCount; ++i) clusterMatrices[i].SetIdentity();
    if (!influences.Resize(controlPointCount)) {
        valid = false;
        return;
    }
    for (int d = 0; d < controlPointCount; ++d)
        for (int e = 0; e < 4; ++e) {
            influences[d].clusterIndex[e] = -1;
            influences[d].weight[e] = 0.0f;
        }
    for (int c = 0; c < clusterCount; ++c) {
        const QelCluster* cluster = clusters[c];
        const int* indices = cluster->GetIndexes();
        const double* weights = cluster->GetWeights();
        for (int i = 0; indices && weights && i < cluster->GetIndexCount(); ++i) {
            const int d = indices[i];
            const float w = float(weights[i]);
            if (d < 0 || d >= controlPointCount || weights[i] == 0.0) continue;
            // Kept sorted, strongest first; a weight equal to a stored one goes after it.
            SkinInfluence& record = influences[d];
            for (int e = 0; e < 4; ++e) {
                if (record.weight[e] >= w) continue;
                for (int m = 3; m > e; --m) {
                    record.weight[m] = record.weight[m - 1];
                    record.clusterIndex[m] = record.clusterIndex[m - 1];
                }
                record.weight[e] = w;
                record.clusterIndex[e] = c;
                break;
            }
        }
    }
    // The link mode of this skin's first cluster.
    if (QelCluster* first = skin->GetCluster(0)) {
        const int mode = first->GetMode();
        if (mode >= 0 && mode <= 2) linkMode = mode;
    }
}

QelSkin* Skin::GetSkin() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelSkin::ClassId) ? static_cast<QelSkin*>(sdkObject) : nullptr;
}

const SkinInfluence* Skin::GetInfluence(int controlPoint) const
{
    return controlPoint >= 0 && controlPoint < influences.GetCount() ? &influences[controlPoint] : nullptr;
}

void Skin::ComputeClusterMatrices(const QelTime& time, const QelAffineMatrix& meshGlobal)
{
    QelSkin* skin = GetSkin();
    if (!skin || !skinnedMesh) return;
    const int type = skin->GetSkinningType();
    if (type != kSkinningRigid && type != kSkinningLinear) return;
    Renderer* renderer = GetRenderer();
    const QelAffineMatrix meshGeometry = Node::MakeGeometricTransform(skinnedMesh->GetNode(0));
    const QelAffineMatrix globalInverse = meshGlobal.Inverse();
    for (int i = 0; i < clusterCount; ++i) {
        const QelCluster* cluster = clusters[i];
        QelAffineMatrix& matrix = clusterMatrices[i];
        if (linkMode == kLinkAdditive) matrix.SetIdentity();
        const QelAffineMatrix reference = cluster->GetTransformMatrix() * meshGeometry;
        QelAffineMatrix link = cluster->GetTransformLinkMatrix();
        QelNode* linkNode = cluster->GetLink();
        const Node* bone = EvaluatedNode(renderer, linkNode, time);
        const QelAffineMatrix boneGlobal = bone ? bone->GetGlobalTransform() : QelAffineMatrix();
        QelNode* associate = cluster->GetAssociateModel();
        if (linkMode == kLinkAdditive && associate) {
            link = link * Node::MakeGeometricTransform(linkNode);
            const QelAffineMatrix associateReference =
                cluster->GetTransformAssociateModelMatrix() * Node::MakeGeometricTransform(associate);
            const Node* associateNode = EvaluatedNode(renderer, associate, time);
            const QelAffineMatrix associateGlobal = associateNode ? associateNode->GetGlobalTransform() : QelAffineMatrix();
            matrix = reference.Inverse() * associateReference * associateGlobal.Inverse() * boneGlobal * link.Inverse() *
                     reference;
        } else {
            matrix = globalInverse * boneGlobal * link.Inverse() * reference;
        }
    }
    matrixStamp = ++gLastMatrixStamp;
}

bool Skin::Evaluate(const QelTime& time)
{
    if (clusterCount <= 0) return false;
    auto* mesh = dynamic_cast<Mesh*>(Object::GetAttached(skinnedMesh));
    Node* node = mesh ? mesh->GetParent(0) : nullptr;
    QelAffineMatrix global;
    if (node) {
        node->Evaluate(time);
        global = node->GetGlobalTransform();
    }
    ComputeClusterMatrices(time, global);
    Renderer* renderer = GetRenderer();
    // Skinned on the GPU: the matrices are all it needs.
    if (renderer && renderer->ShadowsSupported()) return true;
    return DeformOnCpu(mesh);
}

bool Skin::DeformOnCpu(const Mesh* mesh) const
{
    if (!targetBuffer || !mesh || !mesh->GetVertexBuffer()) return false;
    const VertexBuffer* source = mesh->GetVertexBuffer();
    const VertexLayout& layout = source->GetLayout();
    int offsets[4] = {-1, -1, -1, -1}; // position, normal, tangent, binormal
    const int semantics[4] = {kSemanticPosition, kSemanticNormal, kSemanticTangent, kSemanticBinormal};
    int present = 0;
    for (int e = 0; e < layout.GetElementCount(); ++e) {
        const int semantic = layout.GetElement(e).semantic;
        for (int s = 0; s < 4; ++s) present += semantic == semantics[s];
    }
    // Position and normal with two such elements, tangent and binormal too with four.
    const int deformed = present >= 4 ? 4 : (present >= 2 ? 2 : 0);
    for (int s = 0; s < deformed; ++s) layout.FindElement(semantics[s], 0, &offsets[s]);

    const int vertices = source->GetVertexCount();
    for (int j = 0; j < vertices; ++j) {
        const SkinInfluence* influence = GetInfluence(mesh->GetVertexControlPoint(j));
        const uint32_t* in = source->GetVertex(j);
        uint32_t* out = targetBuffer->GetVertex(j);
        if (!in || !out) return false;
        double sums[4][3] = {};
        double weightSum = 0.0;
        bool untouched = !influence || influence->clusterIndex[0] < 0;
        for (int e = 0; !untouched && e < 4 && influence->clusterIndex[e] >= 0; ++e) {
            const float w = influence->weight[e];
            const int index = influence->clusterIndex[e];
            if (!(w > 0.0f) || index >= clusterCount) continue;
            weightSum += w;
            const double* m = clusterMatrices[index].data;
            for (int s = 0; s < deformed; ++s) {
                if (offsets[s] < 0) continue;
                float v[3];
                std::memcpy(v, in + offsets[s], 12);
                for (int c = 0; c < 3; ++c) {
                    double value = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c];
                    if (s == 0) value += m[12 + c];
                    sums[s][c] += w * value;
                }
            }
        }
        for (int s = 0; s < deformed; ++s) {
            if (offsets[s] < 0) continue;
            if (untouched) {
                std::memcpy(out + offsets[s], in + offsets[s], 12);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float value = float(weightSum != 1.0 && weightSum != 0.0 ? sums[s][c] / weightSum : sums[s][c]);
                std::memcpy(out + offsets[s] + c, &value, 4);
            }
        }
    }
    return true;
}

SkinDX11::SkinDX11(QelObject* object, Viewport* owner) : Skin(object, owner)
{
    if (auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer())) {
        context = renderer->GetContext();
        tbPerSkin = renderer->GetConstantBuffer(RendererDX11::kTbPerSkin);
    }
}

bool SkinDX11::Draw()
{
    if (clusterCount < 1) return false;
    Renderer* renderer = GetRenderer();
    if (!renderer || !renderer->ShadowsSupported()) return true;
    if (!context || !tbPerSkin) return true;
    if (matrixStamp == 0 || gLoadedStamp != matrixStamp || gLoadedBuffer != tbPerSkin) {
        for (int i = 0; i < clusterCount; ++i)
            Matrix4F::FromDoubles(clusterMatrices[i].data).StoreTransposed(gSkinImage.gClusterMatrices[i]);
        gSkinImage.gClusterMode = linkMode;
        const bool loaded = RendererDX11::Upload(tbPerSkin, &gSkinImage, sizeof(gSkinImage), context);
        gLoadedBuffer = loaded ? tbPerSkin : nullptr;
        gLoadedStamp = loaded ? matrixStamp : 0;
    }
    context->VSSetConstantBuffers(kSlotPerSkin, 1, &tbPerSkin);
    return true;
}

} // namespace Tessarin
