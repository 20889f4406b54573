#include "viewer/render/Renderer.h"

namespace Tessarin {

Renderer::Renderer(Viewport* owner) : viewport(owner) {}

Renderer::~Renderer() = default;

} // namespace Tessarin
