// HostFunctionHandler: what the host supplies for a host function (a script function whose calls
// go to the host). Call receives the this value followed by the arguments as host values, and may
// set the result.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/ExternalValue.h"

#include <cstdint>

namespace Vantorium::Wqo {

class MovieImpl;

struct HostFunctionParams {
    ExternalValue* pResult = nullptr; // empty at the call
    MovieImpl* pMovie = nullptr;
    ExternalValue* pThis = nullptr;
    ExternalValue* pValues = nullptr; // this, then the arguments
    ExternalValue* pArgs = nullptr;   // null without arguments
    uint32_t ArgCount = 0;
    void* pUserData = nullptr;
};

class HostFunctionHandler : public RefCountBase<HostFunctionHandler, 2> {
public:
    virtual void Call(const HostFunctionParams& params) = 0;
};

} // namespace Vantorium::Wqo
