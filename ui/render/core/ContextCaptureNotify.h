// ContextImpl::ContextCaptureNotify: an object told about a context's captures (player thread), its
// next-captures (render thread) and its shut-down. It removes itself from its context when
// destroyed. The drawable-image context derives from it.
#pragma once

#include "ui/render/core/ContextImpl.h"

namespace Vantorium::Render {

class ContextImpl::ContextCaptureNotify : public ListNode<ContextCaptureNotify> {
public:
    ContextCaptureNotify() = default;
    virtual ~ContextCaptureNotify();
    virtual void OnCapture() {}
    virtual void OnNextCapture(RenderNotify* notify) {}
    virtual void OnShutdown(bool wait) {}

    ContextImpl* pContext = nullptr;
};

} // namespace Vantorium::Render
