#include "viewer/Node.h"

#include "platform/gfx/GfxDeviceContext.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "viewer/Matrix4F.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/render/ShaderConstants.h"

#include <cmath>

namespace Tessarin {

Node::Node(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    QelNode* node = GetNode();
    if (!node) return;
    geometricTransform = MakeGeometricTransform(node);
    Renderer* renderer = GetRenderer();
    if (!renderer) return;

    const int count = node->GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        QelNodeAttribute* attribute = node->GetNodeAttributeByIndex(i);
        if (!attribute) continue;
        const QelAttributeType kind = attribute->GetAttributeType();
        Drawable* drawObject = nullptr;
        switch (kind) {
        case QelAttributeType::Null:
        case QelAttributeType::Marker:
        case QelAttributeType::OpticalMarker:
            drawObject = renderer->GetDrawObject(attribute);
            if (drawObject) {
                const QelProperty size = attribute->FindProperty("Size");
                if (size.IsValid()) {
                    const float s = size.Get<float>() / 100.0f;
                    sizeScale = QelVector4(s, s, s, 1.0);
                    hasSizeScale = std::fabs(s - 1.0f) > 1e-6f;
                }
            }
            break;
        case QelAttributeType::Skeleton:
        case QelAttributeType::Camera:
        case QelAttributeType::Light:
            drawObject = renderer->GetDrawObject(attribute);
            break;
        case QelAttributeType::Mesh:
            // Meshes without points have nothing to draw and leave the camera flag alone.
            if (!attribute->GetClassId().Is(QelMesh::ClassId) ||
                static_cast<QelMesh*>(attribute)->GetControlPointsCount() < 1)
                continue;
            drawObject = renderer->GetDrawObject(attribute);
            hasGeometricTransform = !geometricTransform.IsIdentity(1e-6);
            break;
        default:
            break;
        }
        isCameraNode = kind == QelAttributeType::Camera;
        if (!drawObject) continue;
        if (!drawObject->IsValid()) {
            valid = false;
            break;
        }
        children.Add(drawObject);
        drawObject->AddParent(this);
    }
}

Node::~Node() = default;

QelNode* Node::GetNode() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelNode::ClassId) ? static_cast<QelNode*>(sdkObject) : nullptr;
}

QelAffineMatrix Node::MakeGeometricTransform(const QelNode* node)
{
    if (!node) return QelAffineMatrix();
    return QelAffineMatrix(node->GetGeometricTranslation(0), node->GetGeometricRotation(0),
                           node->GetGeometricScaling(0));
}

bool Node::Evaluate(const QelTime& time)
{
    if (lastTime == time && !isCameraNode) return true;
    if (QelNode* node = GetNode()) {
        globalTransform = node->EvaluateGlobalTransform(time, 0, false, isCameraNode);
        if (hasGeometricTransform) globalTransform *= geometricTransform;
        if (hasSizeScale) {
            const QelVector4 s = globalTransform.GetScaling();
            globalTransform.SetScaling(QelVector4(s.x * sizeScale.x, s.y * sizeScale.y, s.z * sizeScale.z, s.w));
        }
    }
    lastTime = time;
    for (int i = 0; i < children.GetCount(); ++i) children[i]->Evaluate(time);
    return true;
}

NodeDX11::NodeDX11(QelObject* object, Viewport* owner) : Node(object, owner)
{
    if (auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer())) {
        device = renderer->GetDevice();
        context = renderer->GetContext();
        cbPerNode = renderer->GetConstantBuffer(RendererDX11::kCbPerNode);
    }
}

bool NodeDX11::Draw()
{
    if (!context || !cbPerNode) return true;
    CbPerNode constants;
    Matrix4F::FromDoubles(globalTransform.data).StoreTransposed(constants.gWorldMatrix);
    RendererDX11::Upload(cbPerNode, &constants, sizeof(constants), context);
    context->VSSetConstantBuffers(kSlotPerNode, 1, &cbPerNode);
    return true;
}

} // namespace Tessarin
