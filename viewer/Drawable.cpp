#include "viewer/Drawable.h"

#include "viewer/Viewport.h"

namespace Tessarin {

Drawable::Drawable(QelObject* object, Viewport* owner) : Object(object), viewport(owner) {}

Drawable::~Drawable() = default;

Renderer* Drawable::GetRenderer() const
{
    return viewport ? viewport->GetRenderer() : nullptr;
}

} // namespace Tessarin
