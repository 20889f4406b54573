// The members that flash.net registers without carrying them out: each converts its arguments
// (so a conversion that throws still throws), writes "The method <Name>() is not implemented" to
// the VM's output as a warning and gives its result type's empty value.
#pragma once

#include "ui/script/classes/flash/events/EventSupport.h"

namespace Vantorium::Wqo {

enum class EmptyResult { None, False, Zero, EmptyText, Null };
enum class ArgConversion { None, Text, Number, UInt, Int };

template <const char* Name, EmptyResult Result, ArgConversion... Conversions>
void NotImplementedMember(ORV_EVENT_THUNK_ARGS)
{
    unsigned i = 0;
    bool ok = true;
    const auto convert = [&](ArgConversion c) {
        if (!ok || i >= argc) return;
        const ScriptValue& v = argv[i++];
        double d;
        int32_t n;
        uint32_t u;
        ASString s(vm.GetStringManager());
        switch (c) {
        case ArgConversion::Text: ok = v.IsNull() || v.ToString(s); break;
        case ArgConversion::Number: ok = v.ToNumber(d); break;
        case ArgConversion::UInt: ok = v.ToUInt32(u); break;
        case ArgConversion::Int: ok = v.ToInt32(n); break;
        case ArgConversion::None: break;
        }
    };
    (convert(Conversions), ...);
    if (!ok) return;
    ReportNotImplemented(vm, Name);
    switch (Result) {
    case EmptyResult::None: break;
    case EmptyResult::False: result.SetBool(false); break;
    case EmptyResult::Zero: result.SetUInt32(0); break;
    case EmptyResult::EmptyText: result.AssignString(ASString(vm.GetStringManager())); break;
    case EmptyResult::Null: result.SetNull(); break;
    }
}

} // namespace Vantorium::Wqo
