// The draw object of a vertex-cache deformer: it replays one channel of a point cache (positions,
// normals, UVs, tangents or binormals) into its mesh's deformed vertices. Points map to the mesh's
// vertices per control point, or per polygon vertex of the untriangulated polygons through the
// corner map (corners of the fan triangulation back to the original polygon vertices).
// Frames come from the deformer's point cache (the SDK reads its file); a deformer whose cache
// does not open for reading is passed over by its mesh.
#pragma once

#include "sdk/core/QelArray.h"
#include "viewer/Drawable.h"
#include "viewer/VertexLayout.h"

class QelCache;
class QelVertexCacheDeformer;

namespace Tessarin {

class Mesh;
class VertexBuffer;

class CacheDeformer : public Drawable {
public:
    CacheDeformer(QelObject* sdkObject, Viewport* viewport);

    // Reads the frame at the time into the target buffer; false without a cache or a frame.
    bool Evaluate(const QelTime& time) override;
    bool Draw() override { return true; }

    QelVertexCacheDeformer* GetDeformer() const;
    QelCache* GetCache() const;
    int GetChannelIndex() const { return channelIndex; }
    // Whether the deformer has a cache and it opens for reading (it then stays open).
    static bool CanPlay(const QelVertexCacheDeformer* deformer);
    // The deformer's "Active".
    bool IsActive() const;
    int GetChannelType() const;
    const VertexElement& GetElement() const { return element; }
    bool IsPerControlPoint() const { return perControlPoint; }
    const QelArray<int>& GetCornerToPoint() const { return cornerToPoint; }
    void SetTargetBuffer(VertexBuffer* buffer) { targetBuffer = buffer; }

    // The element a channel type writes: 0 positions, 1 normals, 2 UVs, 3 tangents, 4 binormals;
    // any other value positions.
    static VertexElement ElementOf(int channelType);
    // For polygons of the given sizes (and first polygon-vertex indices), each fan-triangle corner's
    // polygon-vertex index: (0, 1, 2), (0, 2, 3), ... of every polygon.
    static QelArray<int> BuildCornerMap(const int* starts, const int* sizes, int polygons);
    // Writes a frame's values (three per point) into the target buffer's element. False when a point
    // is missing from the values, a vertex is missing from the buffer, or the buffer lacks the
    // element: nothing of another element is ever overwritten.
    bool ApplyValues(const float* values, int count);

private:
    Mesh* meshDrawable = nullptr;
    VertexBuffer* targetBuffer = nullptr;
    VertexElement element{kSemanticPosition, 0, kFormatFloat3};
    int channelIndex = -1;
    bool perControlPoint = true;
    QelArray<int> cornerToPoint;
};

} // namespace Tessarin
