#include "viewer/Skeleton.h"

#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelSkeleton.h"
#include "viewer/Node.h"
#include "viewer/VertexBuffer.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"

#include <cstring>

namespace Tessarin {

namespace {

constexpr float kBoneColour[3] = {1, 1, 0};
constexpr uint32_t kLineBytes = 2 * 24;

// The two-point line every skeleton writes before copying it.
VertexBuffer* gStaging = nullptr;
int gStagingUsers = 0;

bool AcquireStaging()
{
    if (!gStaging) {
        const float line[12] = {0, 0, 0, kBoneColour[0], kBoneColour[1], kBoneColour[2],
                                0, 0, 0, kBoneColour[0], kBoneColour[1], kBoneColour[2]};
        gStaging = new VertexBuffer(line, 2, nullptr, 0);
        if (!gStaging->IsComplete() || gStaging->GetVertexCount() != 2) {
            delete gStaging;
            gStaging = nullptr;
            return false;
        }
    }
    ++gStagingUsers;
    return true;
}

void ReleaseStaging()
{
    if (--gStagingUsers > 0) return;
    delete gStaging;
    gStaging = nullptr;
}

// Whether the skeleton links to its parent bone: a limb or limb node whose node's parent is shown
// and holds a skeleton that is not an effector.
QelNode* LinkedParent(const QelSkeleton* skeleton)
{
    const int type = skeleton->GetSkeletonType();
    if (type != kQelSkeletonLimb && type != kQelSkeletonLimbNode) return nullptr;
    QelNode* node = skeleton->GetNode(0);
    QelNode* parent = node ? node->GetParent() : nullptr;
    if (!parent || !parent->Show.Get<bool>()) return nullptr;
    QelNodeAttribute* attribute = parent->GetNodeAttribute();
    if (!attribute || attribute->GetAttributeType() != QelAttributeType::Skeleton) return nullptr;
    if (static_cast<QelSkeleton*>(attribute)->GetSkeletonType() == kQelSkeletonEffector) return nullptr;
    return parent;
}

} // namespace

Skeleton::Skeleton(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    holdsFigure = AcquireStaging();
    if (!holdsFigure) {
        valid = false;
        return;
    }
    QelSkeleton* skeleton = GetSkeleton();
    QelNode* parent = skeleton ? LinkedParent(skeleton) : nullptr;
    Renderer* renderer = GetRenderer();
    if (!parent || !renderer) return;
    parentLink = dynamic_cast<Node*>(renderer->GetDrawObject(parent));
    if (!parentLink || !parentLink->IsValid()) {
        parentLink = nullptr;
        valid = false;
    }
}

Skeleton::~Skeleton()
{
    if (holdsFigure) ReleaseStaging();
}

QelSkeleton* Skeleton::GetSkeleton() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelSkeleton::ClassId) ? static_cast<QelSkeleton*>(sdkObject)
                                                                          : nullptr;
}

const VertexBuffer* Skeleton::GetFigure()
{
    return gStaging;
}

bool Skeleton::Evaluate(const QelTime& time)
{
    Node* own = GetParent(0);
    if (!own || !parentLink || !gStaging) return false;
    own->Evaluate(time);
    parentLink->Evaluate(time);
    const QelVector4 end = (own->GetGlobalTransform().Inverse() * parentLink->GetGlobalTransform()).GetTranslation();
    const float position[3] = {float(end.x), float(end.y), float(end.z)};
    std::memcpy(gStaging->GetVertex(1), position, sizeof(position));
    return true;
}

SkeletonDX11::SkeletonDX11(QelObject* object, Viewport* owner) : Skeleton(object, owner)
{
    auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (!renderer) return;
    context = renderer->GetContext();
    RendererDX11::CreateDynamicVertexBuffer(&lineBuffer, kLineBytes, renderer->GetDevice());
    // Filled before its first draw, so no undefined bytes are ever drawn.
    if (lineBuffer && gStaging) RendererDX11::Upload(lineBuffer, gStaging->GetVertexData(), kLineBytes, context);
}

SkeletonDX11::~SkeletonDX11()
{
    Platform::Gfx::SafeRelease(lineBuffer);
}

bool SkeletonDX11::Evaluate(const QelTime& time)
{
    if (!Skeleton::Evaluate(time)) return false;
    if (!lineBuffer) return false;
    RendererDX11::Upload(lineBuffer, gStaging->GetVertexData(), kLineBytes, context);
    return true;
}

bool SkeletonDX11::Draw()
{
    if (!parentLink || !lineBuffer || !context) return false;
    const uint32_t stride = 24, offset = 0;
    context->IASetVertexBuffers(0, 1, &lineBuffer, &stride, &offset);
    context->Draw(2, 0);
    return true;
}

} // namespace Tessarin
