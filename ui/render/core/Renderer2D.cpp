#include "ui/render/core/Renderer2D.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/Renderer2DImpl.h"

#include <new>

namespace Vantorium::Render {

Renderer2D::Renderer2D(HAL* hal, GlyphCacheFactory glyphCacheFactory)
{
    void* block = RefCountDetail::AllocBeside(sizeof(Renderer2DImpl), this, 65);
    if (!block) return;
    // The implementation's own records go to the heap that holds this renderer.
    MemoryHeap* heap = GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr;
    pImpl = new (block) Renderer2DImpl(hal, heap, glyphCacheFactory);
}

Renderer2D::~Renderer2D()
{
    if (!pImpl) return;
    pImpl->~Renderer2DImpl();
    RefCountDetail::FreeToOwner(pImpl);
}

bool Renderer2D::StartFrame() { return pImpl && pImpl->BeginFrame(); }

void Renderer2D::DrawTree(ContextImpl::Entry* root)
{
    if (pImpl) pImpl->Display(root);
}

void Renderer2D::FinishFrame()
{
    if (pImpl) pImpl->EndFrame();
}

ContextImpl::RenderNotify* Renderer2D::GetRenderNotify() const { return pImpl; }

} // namespace Vantorium::Render
