// The draw object of a skeleton attribute: one yellow line from its node to the node of its parent
// bone, drawn in the overlay pass. Only limbs and limb nodes under a shown bone that is not an
// effector have a link. The line's far end is rewritten on every evaluation into a staging figure
// all skeletons share and copied at once into the skeleton's own device buffer.
#pragma once

#include "viewer/Drawable.h"

class QelSkeleton;

namespace Platform::Gfx {
class Buffer;
class DeviceContext;
} // namespace Platform::Gfx

namespace Tessarin {

class Node;
class VertexBuffer;

class Skeleton : public Drawable {
public:
    Skeleton(QelObject* sdkObject, Viewport* viewport);
    ~Skeleton() override;

    // Places the line's far end at the parent bone, in this node's space.
    bool Evaluate(const QelTime& time) override;
    bool Draw() override { return parentLink != nullptr; }
    bool IsOverlay() const override { return true; }

    QelSkeleton* GetSkeleton() const;
    Node* GetParentLink() const { return parentLink; }
    // The staging figure skeletons share; null when none is made.
    static const VertexBuffer* GetFigure();

protected:
    Node* parentLink = nullptr;
    bool holdsFigure = false;
};

class SkeletonDX11 : public Skeleton {
public:
    SkeletonDX11(QelObject* sdkObject, Viewport* viewport);
    ~SkeletonDX11() override;

    bool Evaluate(const QelTime& time) override;
    bool Draw() override;

private:
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::Buffer* lineBuffer = nullptr;
};

} // namespace Tessarin
