// A VM for the flash.utils, flash.net and flash.geom tests: objects built by class name, members
// called and properties read and written as scripts do, the VM's output collected, and the class
// and number of a pending error.
#pragma once

#include "../../toplevel/CoreLibTestSupport.h"

#include "ui/script/ScriptOutputInterface.h"

#include <cstring>
#include <string>
#include <vector>

namespace UtilsTest {

using namespace Vantorium;
using namespace Vantorium::Wqo;

class TestOutput : public ScriptOutputInterface {
public:
    void Output(Kind kind, std::string_view text) override { Lines.push_back(std::to_string(int(kind)) + ":" + std::string(text)); }
    std::vector<std::string> Lines;
};

class UtilsTestBase : public CoreLibTest {
protected:
    void SetUp() override
    {
        CoreLibTest::SetUp();
        VM->SetOutput(&Out);
    }
    void TearDown() override
    {
        Held.clear();
        VM->SetOutput(nullptr);
        CoreLibTest::TearDown();
    }
    ScriptClass* ClassOf(const char* name)
    {
        ScriptClass* c = VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain());
        if (!c) c = VM->GetClassByName(name, std::strlen(name), nullptr);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A new object of the class, held by the fixture (null, error left pending, when none).
    ScriptObject* New(const char* className, std::vector<ScriptValue> args = {})
    {
        ScriptClass* c = ClassOf(className);
        if (!c) return nullptr;
        ScriptValue result;
        c->Construct(result, unsigned(args.size()), args.data(), true);
        if (VM->IsExceptionPending() || !result.IsObjectKind()) return nullptr;
        Held.push_back(result);
        return static_cast<ScriptObject*>(result.GetObject());
    }
    ScriptValue Call(ScriptObject* object, const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue r = CallOn(object, name, ScriptValue(object), std::move(args));
        Held.push_back(r);
        return r;
    }
    ScriptValue Get(ScriptObject* object, const char* name)
    {
        ScriptValue out;
        object->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), out);
        return out;
    }
    bool Set(ScriptObject* object, const char* name, const ScriptValue& value)
    {
        return object->SetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), value);
    }
    ScriptValue Bool(bool b)
    {
        ScriptValue v;
        v.SetBool(b);
        return v;
    }
    double NumberOf(const ScriptValue& v)
    {
        double d = 0;
        EXPECT_TRUE(v.ToNumber(d));
        return d;
    }
    // "<Class> <number>" of the pending error, "" when none; clears it.
    std::string PendingError()
    {
        if (!VM->IsExceptionPending()) return "";
        const ScriptValue e = VM->GetException();
        std::string name = "?";
        if (e.IsObjectKind() && e.GetObject()) {
            ASString n(*Strings);
            static_cast<ScriptObject*>(e.GetObject())->GetTraits()->GetName(n);
            name = n.ToCStr();
        }
        return name + " " + std::to_string(PendingNumber());
    }

    TestOutput Out;
    std::vector<ScriptValue> Held;
};

} // namespace UtilsTest
