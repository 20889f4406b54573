#include "ui/render/core/ContextCaptureNotify.h"

namespace Vantorium::Render {

ContextImpl::ContextCaptureNotify::~ContextCaptureNotify()
{
    if (pContext) pContext->RemoveCaptureNotify(this);
}

} // namespace Vantorium::Render
