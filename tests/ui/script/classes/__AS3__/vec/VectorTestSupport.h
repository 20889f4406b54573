// The fixture of the vector tests: vectors made and filled as scripts make them, methods called
// through the VM's native call path, and the pending error read back by number.
#pragma once

#include "../../../ScriptTestSupport.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/Error.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"

#include <string>
#include <vector>

class VectorTest : public ScriptTest {
protected:
    using ScriptValue = Vantorium::Wqo::ScriptValue;
    using ScriptVM = Vantorium::Wqo::ScriptVM;
    using VectorObject = Vantorium::Wqo::instance::VectorObject;

    void TearDown() override
    {
        TakeError();
        Collector->Collect(2, false, nullptr);
        ScriptTest::TearDown();
    }
    // The pending error's number, then clears it; 0 when nothing is pending.
    int32_t TakeError()
    {
        using namespace Vantorium::Wqo;
        if (!VM->IsExceptionPending()) return 0;
        const ScriptValue& e = VM->GetException();
        int32_t id = -1;
        if (e.GetKind() == ScriptValue::Kind_Object && e.GetObject())
            id = static_cast<instance::Error*>(static_cast<ScriptObject*>(e.GetObject()))->ErrorId;
        VM->SetException(ScriptValue());
        VM->ClearExceptionPending();
        return id;
    }
    // new C(args...) of a vector class.
    VectorObject* MakeOf(ScriptValue& holder, Vantorium::Wqo::ScriptClass* vectorClass,
                         std::vector<ScriptValue> args = {})
    {
        vectorClass->GetInstanceTraits()->MakeObject(holder);
        auto* v = static_cast<VectorObject*>(holder.GetObject());
        if (v) v->InitInstance(unsigned(args.size()), args.empty() ? nullptr : args.data());
        return v;
    }
    VectorObject* Make(ScriptValue& holder, ScriptVM::Builtin which, std::vector<ScriptValue> args = {})
    {
        return MakeOf(holder, VM->GetBuiltinClass(which), std::move(args));
    }
    // A vector of a class holding the values, pushed as push pushes them.
    VectorObject* Filled(ScriptValue& holder, ScriptVM::Builtin which, std::vector<ScriptValue> values)
    {
        VectorObject* v = Make(holder, which);
        EXPECT_TRUE(v->GetStorage().Push(unsigned(values.size()), values.data()));
        return v;
    }
    // An Array of the values.
    ScriptValue ArrayOf(std::vector<ScriptValue> values)
    {
        ScriptValue array;
        array.PickObject(VM->MakeArray());
        auto* a = static_cast<Vantorium::Wqo::instance::Array*>(static_cast<Vantorium::Wqo::ScriptObject*>(array.GetObject()));
        for (const ScriptValue& value : values) EXPECT_TRUE(a->Append(value));
        return array;
    }
    ScriptValue ClassValue(Vantorium::Wqo::ScriptClass* c)
    {
        ScriptValue value;
        value.AssignClass(c);
        return value;
    }
    Vantorium::Wqo::Multiname Name(const char* text)
    {
        return Vantorium::Wqo::Multiname(VM->GetPublicNamespace(), ScriptValue(Str(text)));
    }
    static ScriptValue Num(double v)
    {
        ScriptValue value;
        value.SetNumber(v);
        return value;
    }
    static ScriptValue Int(int32_t v)
    {
        ScriptValue value;
        value.SetInt32(v);
        return value;
    }
    static ScriptValue Bool(bool b)
    {
        ScriptValue value;
        value.SetBool(b);
        return value;
    }
    static ScriptValue Null()
    {
        ScriptValue value;
        value.SetNull();
        return value;
    }
    ScriptValue S(const char* text) { return ScriptValue(Str(text)); }
    std::string Text(const ScriptValue& value) { return VM->ValueToString(value).ToCStr(); }
    // Reads a public property the way script code does.
    ScriptValue Get(const ScriptValue& self, const char* name)
    {
        ScriptValue out;
        EXPECT_TRUE(static_cast<Vantorium::Wqo::ScriptObject*>(self.GetObject())->GetProperty(Name(name), out))
            << name;
        return out;
    }
    // Calls a built-in method the way script code does.
    ScriptValue Call(const ScriptValue& self, const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue function, result;
        EXPECT_TRUE(static_cast<Vantorium::Wqo::ScriptObject*>(self.GetObject())
                        ->GetProperty(Vantorium::Wqo::Multiname(VM->GetBuiltinNamespace(), ScriptValue(Str(name))),
                                      function))
            << name;
        VM->Execute(function, self, result, unsigned(args.size()), args.empty() ? nullptr : args.data());
        return result;
    }
    // The elements as text joined by ",".
    std::string Show(VectorObject* v)
    {
        std::string text;
        for (uint32_t i = 0; i < v->GetStorage().GetLength(); ++i) {
            ScriptValue e;
            v->GetStorage().GetValue(i, e);
            text += (i ? "," : "") + Text(e);
        }
        return text;
    }
    std::string Show(const ScriptValue& vector)
    {
        VectorObject* v = VectorObject::FromValue(vector);
        return v ? Show(v) : "<" + Text(vector) + ">";
    }
    // The own name of a class's instance traits ("Vector$int").
    std::string ClassName(Vantorium::Wqo::ScriptClass* c)
    {
        Vantorium::Wqo::ASString name(*Strings);
        c->GetInstanceTraits()->GetName(name);
        return name.ToCStr();
    }
};
