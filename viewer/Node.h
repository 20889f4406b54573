// The draw object of an SDK node: its attribute draw objects (children) and its global transform
// in the scene, evaluated at a time with the geometric transform and the attribute's size scale
// applied. Evaluation is cached by time, except for camera nodes, which the camera manipulator
// moves while time stands still. NodeDX11 loads the transform as the world matrix of the
// following draws.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"
#include "viewer/Drawable.h"

class QelNode;

namespace Platform::Gfx {
class Buffer;
class Device;
class DeviceContext;
} // namespace Platform::Gfx

namespace Tessarin {

class Node : public Drawable {
public:
    // Builds the attribute draw objects through the renderer's factory; an attribute draw object
    // that is not valid makes the node not valid and ends the walk.
    Node(QelObject* sdkObject, Viewport* viewport);
    ~Node() override;

    bool Evaluate(const QelTime& time) override;
    bool Draw() override { return true; }

    // The SDK object as a node; null when it is not one.
    QelNode* GetNode() const;
    // The next evaluation computes again.
    void Invalidate() { lastTime = QelTime(QelTime::kInfinite); }

    int GetChildCount() const { return children.GetCount(); }
    Drawable* GetChild(int index) const { return children.GetAt(index); }
    const QelAffineMatrix& GetGlobalTransform() const { return globalTransform; }
    const QelAffineMatrix& GetGeometricTransform() const { return geometricTransform; }
    bool HasSizeScale() const { return hasSizeScale; }
    bool HasGeometricTransform() const { return hasGeometricTransform; }
    bool IsCameraNode() const { return isCameraNode; }
    const QelVector4& GetSizeScale() const { return sizeScale; }

    // The affine transform of a node's geometric translation, rotation and scaling (pivot set 0).
    static QelAffineMatrix MakeGeometricTransform(const QelNode* node);

protected:
    QelAffineMatrix globalTransform;
    QelAffineMatrix geometricTransform;
    QelVector4 sizeScale;
    bool hasGeometricTransform = false;
    bool hasSizeScale = false;
    bool isCameraNode = false;
    QelArray<Drawable*> children;
    QelTime lastTime{QelTime::kInfinite};
};

class NodeDX11 : public Node {
public:
    NodeDX11(QelObject* sdkObject, Viewport* viewport);
    // Writes the global transform into cbPerNode and binds it at vertex-shader slot 3.
    bool Draw() override;

private:
    Platform::Gfx::Device* device = nullptr;
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::Buffer* cbPerNode = nullptr;
};

} // namespace Tessarin
