#include "viewer/Null.h"

#include "sdk/scene/QelNull.h"
#include "viewer/LineFigure.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"

namespace Tessarin {

namespace {

LineFigure gNullFigure;

// Pairs of points along each axis, in that axis' colour.
constexpr float kNullVertices[6 * 6] = {
    1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, //
    0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, //
    0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 1, //
};

} // namespace

Null::Null(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    holdsFigure = gNullFigure.Acquire(kNullVertices, 6, nullptr, 0);
    if (!holdsFigure) valid = false;
}

Null::~Null()
{
    if (holdsFigure) gNullFigure.Release();
}

QelNull* Null::GetNull() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelNull::ClassId) ? static_cast<QelNull*>(sdkObject) : nullptr;
}

const LineFigure* Null::GetFigure()
{
    return gNullFigure.GetVertices() ? &gNullFigure : nullptr;
}

NullDX11::NullDX11(QelObject* object, Viewport* owner) : Null(object, owner)
{
    auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (!renderer || !holdsFigure) return;
    context = renderer->GetContext();
    gNullFigure.Upload(renderer->GetDevice());
}

bool NullDX11::Draw()
{
    return gNullFigure.Draw(context);
}

} // namespace Tessarin
