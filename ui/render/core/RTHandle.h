// RTHandle: the render thread's handle to the root of a render tree. States: 0 created, 1 valid
// after the first next-capture, 2 dead (root destroyed or context shut down). The handle keeps the
// context lock alive; after shut-down the lock forgets the context and the handle sees none.
#pragma once

#include "ui/render/core/ContextImpl.h"

namespace Vantorium::Render {

struct RTHandleData : public RefCountBase<RTHandleData, 2>, public ListNode<RTHandleData> {
    RTHandleData() = default;
    ~RTHandleData() override;
    ContextImpl::ContextLock* pLock = nullptr;
    int32_t HandleState = 0;
    ContextImpl::Entry* pRoot = nullptr;
};

class RTHandle {
public:
    enum State : int32_t { State_Created = 0, State_Valid = 1, State_Dead = 2 };
    using HandleData = RTHandleData;

    RTHandle() = default;
    explicit RTHandle(ContextImpl::Entry* root);
    RTHandle(const RTHandle& other);
    RTHandle& operator=(const RTHandle& other);
    ~RTHandle();

    // Render thread: takes the newest capture of the handle's context; true when the handle is
    // valid.
    bool NextCapture(ContextImpl::RenderNotify* notify);
    // The root entry while the handle is valid, else null.
    ContextImpl::Entry* GetRenderEntry() const;
    int32_t GetState() const;
    bool IsNull() const { return pData == nullptr; }

private:
    HandleData* pData = nullptr;
};

} // namespace Vantorium::Render
