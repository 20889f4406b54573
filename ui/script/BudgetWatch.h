// BudgetWatch: native work on a movie's memory that cannot hand an allocation failure back (the
// text engine drops what it has no room for) is watched for requests the movie's budget turned
// down; the script then learns of it as MemoryError 1000.
#pragma once

#include "ui/script/MovieHeapContext.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

#include <cstdint>

namespace Vantorium::Wqo {

class BudgetWatch {
public:
    explicit BudgetWatch(ScriptVM& vm) : VM(vm), pHandler(HandlerOf(vm)), Before(pHandler ? pHandler->GetRefusals() : 0)
    {
    }

    bool Refused() const { return pHandler && pHandler->GetRefusals() != Before; }

    // True (with the error pending) when the budget refused something since the watch began.
    bool ThrowIfRefused() const
    {
        if (!Refused()) return false;
        VM.RaiseSilentFailure();
        return true;
    }

private:
    static MovieHeapLimitHandler* HandlerOf(ScriptVM& vm)
    {
        MovieHeapContext* context = vm.GetHeapContext();
        return context ? &context->GetLimitHandler() : nullptr;
    }

    ScriptVM& VM;
    MovieHeapLimitHandler* pHandler;
    uint64_t Before;
};

} // namespace Vantorium::Wqo
