// MeshProvider: the source of a shape's (or text's) layer meshes, an interface of fourteen
// operations. The base answers every optional one neutrally (no bounds, one layer, no fills,
// alive); BuildLayerMesh is the one each provider must give. AddRef and Release do nothing here:
// counted providers count through MeshProvider_RCImpl, and mesh key sets, which stand in for
// their provider towards meshes, are not counted at all.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"

#include <cstdint>

namespace Vantorium::Render {

class MeshBase;
class MeshProvider_KeySupport;
class VertexOutput;
class PathKit;
struct FillData;
struct ToleranceParams;

class MeshProvider {
public:
    virtual ~MeshProvider() = default;
    virtual void AddRef() {}
    virtual void Release() {}
    // True when the output accepted a mesh (the empty mesh included).
    virtual bool BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags) = 0;
    virtual void ForgetMesh(MeshBase*) {}
    virtual void GetShapeBounds(RectF* out) { GetMatrixBounds(out, Matrix2x4()); }
    virtual void GetMatrixBounds(RectF* out, const Matrix2x4&) { *out = RectF(); }
    virtual void GetPreciseBounds(RectF* out, const Matrix2x4&, float /*morphRatio*/, PathKit*, const ToleranceParams&)
    {
        *out = RectF();
    }
    virtual bool HitTestPoint(const Matrix2x4&, float /*x*/, float /*y*/, float /*morphRatio*/, PathKit*,
                              const ToleranceParams&)
    {
        return false;
    }
    virtual uint32_t LayerCount() { return 1; }
    virtual uint32_t LayerFillCount(uint32_t /*layer*/, uint32_t /*meshGenFlags*/) { return 0; }
    virtual void LayerFillData(FillData*, uint32_t /*layer*/, uint32_t /*fill*/, uint32_t /*meshGenFlags*/) {}
    virtual void LayerFillMatrix(MeshBase*, Matrix2x4*, uint32_t /*layer*/, uint32_t /*fill*/, uint32_t /*meshGenFlags*/)
    {
    }
    virtual bool IsAlive() { return true; }
    // The provider's mesh-key side; null for providers whose meshes are not kept under keys.
    virtual MeshProvider_KeySupport* GetKeySupport() { return nullptr; }
};

// The reference count of counted providers; a provider derives from it first and from
// MeshProvider second, and forwards AddRef and Release to it.
class MeshProvider_RCImpl : public RefCountBase<MeshProvider_RCImpl, 65> {};

} // namespace Vantorium::Render
