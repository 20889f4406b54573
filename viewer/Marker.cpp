#include "viewer/Marker.h"

#include "sdk/scene/QelMarker.h"
#include "viewer/LineFigure.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"

#include <vector>

namespace Tessarin {

namespace {

LineFigure gMarkerFigures[Marker::kTypeCount];

constexpr float kCube[8][3] = {{-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                               {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
constexpr uint32_t kCubeLines[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};

// A small rhombicuboctahedron: the corners of a cube of side 2a cut back to b.
constexpr float kA = 0.75f;
constexpr float kB = 0.3125689923763275f;
constexpr float kBevel[24][3] = {
    {-kA, -kB, kB}, {-kB, -kA, kB}, {-kB, -kB, kA}, {kB, -kA, kB},  {kA, -kB, kB},   {kB, -kB, kA},
    {-kB, kA, kB},  {-kA, kB, kB},  {-kB, kB, kA},  {kA, kB, kB},   {kB, kA, kB},    {kB, kB, kA},
    {-kB, kB, -kA}, {-kA, kB, -kB}, {-kB, kA, -kB}, {kA, kB, -kB},  {kB, kB, -kA},   {kB, kA, -kB},
    {-kB, -kA, -kB}, {-kA, -kB, -kB}, {-kB, -kB, -kA}, {kA, -kB, -kB}, {kB, -kA, -kB}, {kB, -kB, -kA},
};
constexpr uint32_t kBevelLines[192] = {
    18, 22, 22, 3,  3,  1,  1,  18, 5,  11, 11, 8,  8,  2,  2,  5,  7,  13, 13, 19, 19, 0,  0,  7,
    21, 15, 15, 9,  9,  4,  4,  21, 10, 17, 17, 14, 14, 6,  6,  10, 16, 23, 23, 20, 20, 12, 12, 16,
    1,  0,  0,  19, 19, 18, 18, 1,  2,  1,  1,  3,  3,  5,  5,  2,  0,  2,  2,  8,  8,  7,  7,  0,
    4,  3,  3,  22, 22, 21, 21, 4,  5,  4,  4,  9,  9,  11, 11, 5,  7,  6,  6,  14, 14, 13, 13, 7,
    6,  8,  8,  11, 11, 10, 10, 6,  10, 9,  9,  15, 15, 17, 17, 10, 13, 12, 12, 20, 20, 19, 19, 13,
    12, 14, 14, 17, 17, 16, 16, 12, 16, 15, 15, 21, 21, 23, 23, 16, 18, 20, 20, 23, 23, 22, 22, 18,
    0,  1,  1,  2,  2,  0,  3,  4,  4,  5,  5,  3,  6,  7,  7,  8,  8,  6,  9,  10, 10, 11, 11, 9,
    12, 13, 13, 14, 14, 12, 15, 16, 16, 17, 17, 15, 18, 19, 19, 20, 20, 18, 21, 22, 22, 23, 23, 21,
};

struct MarkerShape {
    const float (*points)[3];
    int pointCount;
    const uint32_t* lines;
    int lineIndexCount;
    float colour[3];
};

// Standard, optical, FK effector, IK effector.
const MarkerShape kShapes[Marker::kTypeCount] = {
    {kCube, 8, kCubeLines, 24, {1, 0, 0}},
    {kCube, 8, kCubeLines, 24, {0, 1, 1}},
    {kBevel, 24, kBevelLines, 192, {1, 1, 0}},
    {kBevel, 24, kBevelLines, 192, {1, 0, 0}},
};

bool AcquireShape(int type)
{
    if (type < 0 || type >= Marker::kTypeCount) return false;
    const MarkerShape& shape = kShapes[type];
    std::vector<float> vertices;
    for (int i = 0; i < shape.pointCount; ++i)
        vertices.insert(vertices.end(), {shape.points[i][0], shape.points[i][1], shape.points[i][2], shape.colour[0],
                                         shape.colour[1], shape.colour[2]});
    return gMarkerFigures[type].Acquire(vertices.data(), shape.pointCount, shape.lines, shape.lineIndexCount);
}

} // namespace

Marker::Marker(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    if (QelMarker* marker = GetMarker()) type = marker->GetType();
    holdsFigure = AcquireShape(type);
    if (!holdsFigure) valid = false;
}

Marker::~Marker()
{
    if (holdsFigure) gMarkerFigures[type].Release();
}

QelMarker* Marker::GetMarker() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelMarker::ClassId) ? static_cast<QelMarker*>(sdkObject) : nullptr;
}

const LineFigure* Marker::GetFigure(int type)
{
    return type >= 0 && type < kTypeCount && gMarkerFigures[type].GetVertices() ? &gMarkerFigures[type] : nullptr;
}

MarkerDX11::MarkerDX11(QelObject* object, Viewport* owner) : Marker(object, owner)
{
    auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (!renderer || !holdsFigure) return;
    context = renderer->GetContext();
    gMarkerFigures[type].Upload(renderer->GetDevice());
}

bool MarkerDX11::Draw()
{
    return holdsFigure && gMarkerFigures[type].Draw(context);
}

} // namespace Tessarin
