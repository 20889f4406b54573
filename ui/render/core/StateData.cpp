#include "ui/render/core/StateData.h"

#include "ui/kernel/RefCount.h"
#include "ui/render/core/ContextEntry.h"

namespace Vantorium::Render::StateData {
namespace {

Interface_Value ValueInterface(State_Value);
Interface_Value BlendInterface(State_Blend);
Interface_RefCountImpl Scale9Interface(State_Scale9);
Interface_RefCountImpl FilterInterface(State_Filter);
Interface_Node MaskNodeInterface(State_MaskNode);
Interface_RefCountImpl ViewMatrixInterface(State_ViewMatrix);
Interface_RefCountImpl ProjectionMatrixInterface(State_ProjectionMatrix);
Interface_RefCountImpl UserDataInterface(State_UserData);
Interface_Node OrigScale9ParentInterface(State_OrigScale9Parent);
Interface_Value MaskOwnerInterface(State_MaskOwner);
Interface_RefCountImpl InnerBoundsInterface(State_InnerBounds);

Interface* const Defaults[State_TypeCount] = {
    &ValueInterface,     &BlendInterface,           &Scale9Interface,           &FilterInterface,
    &MaskNodeInterface,  &ViewMatrixInterface,      &ProjectionMatrixInterface, &UserDataInterface,
    &OrigScale9ParentInterface, &MaskOwnerInterface, &InnerBoundsInterface,
};

Interface* Registered[State_TypeCount] = {
    &ValueInterface,     &BlendInterface,           &Scale9Interface,           &FilterInterface,
    &MaskNodeInterface,  &ViewMatrixInterface,      &ProjectionMatrixInterface, &UserDataInterface,
    &OrigScale9ParentInterface, &MaskOwnerInterface, &InnerBoundsInterface,
};

} // namespace

void Interface_RefCountImpl::AddRef(void* data, unsigned) { static_cast<RefCountImpl*>(data)->AddRef(); }

void Interface_RefCountImpl::Release(void* data, unsigned mode)
{
    if (mode != StateRefTreeNodes) static_cast<RefCountImpl*>(data)->Release();
}

void Interface_Node::AddRef(void* data, unsigned mode)
{
    if (mode != StateRefCopy) static_cast<ContextImpl::Entry*>(data)->AddRef();
}

void Interface_Node::Release(void* data, unsigned mode)
{
    if (mode != StateRefCopy) static_cast<ContextImpl::Entry*>(data)->Release();
}

Interface* GetInterface(uint32_t type) { return type < State_TypeCount ? Registered[type] : nullptr; }

void RegisterInterface(Interface* iface)
{
    if (iface && iface->Type < State_TypeCount) Registered[iface->Type] = iface;
}

void RegisterDefaultInterfaces()
{
    for (uint32_t i = 0; i < State_TypeCount; ++i) Registered[i] = Defaults[i];
}

} // namespace Vantorium::Render::StateData
