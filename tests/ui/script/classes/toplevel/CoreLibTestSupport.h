// A VM for the top-level class tests, with calls of prototype functions and class methods as
// script code makes them, and short ways to build values and read results.
#pragma once

#include "../../ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"

#include <cmath>
#include <string>
#include <vector>

class CoreLibTest : public ScriptTest {
protected:
    void TearDown() override
    {
        VM->ClearExceptionPending();
        VM->SetException(Vantorium::Wqo::ScriptValue());
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }
    Vantorium::Wqo::ScriptClass* Builtin(Vantorium::Wqo::ScriptVM::Builtin which)
    {
        return VM->GetBuiltinClassTraits(which)->GetInstanceTraits()->GetClass();
    }
    // Calls the public property name of owner (its prototype chain included) with a this.
    Vantorium::Wqo::ScriptValue CallOn(Vantorium::Wqo::ScriptObject* owner, const char* name,
                                       const Vantorium::Wqo::ScriptValue& thisValue,
                                       std::vector<Vantorium::Wqo::ScriptValue> argv = {})
    {
        using namespace Vantorium::Wqo;
        ScriptValue function, result;
        EXPECT_TRUE(owner->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), function)) << name;
        VM->Execute(function, thisValue, result, unsigned(argv.size()), argv.data());
        return result;
    }
    Vantorium::Wqo::ScriptValue Num(double x)
    {
        Vantorium::Wqo::ScriptValue v;
        v.SetNumber(x);
        return v;
    }
    Vantorium::Wqo::ScriptValue Int(int32_t x)
    {
        Vantorium::Wqo::ScriptValue v;
        v.SetInt32(x);
        return v;
    }
    Vantorium::Wqo::ScriptValue UInt(uint32_t x)
    {
        Vantorium::Wqo::ScriptValue v;
        v.SetUInt32(x);
        return v;
    }
    Vantorium::Wqo::ScriptValue Text(const char* s) { return Vantorium::Wqo::ScriptValue(Str(s)); }
    Vantorium::Wqo::ScriptValue Null()
    {
        Vantorium::Wqo::ScriptValue v;
        v.SetNull();
        return v;
    }
    // The text of a result ("<error N>" when one is pending, which it clears).
    std::string Show(const Vantorium::Wqo::ScriptValue& value)
    {
        if (VM->IsExceptionPending()) return "<error " + std::to_string(PendingNumber()) + ">";
        return VM->ValueToString(value).ToCStr();
    }
};
