// The fixture of the geometry tests: the utilities fixture with points built from numbers and
// the text of a value's toString.
#pragma once

#include "../utils/UtilsTestSupport.h"

namespace GeomTest {

using namespace UtilsTest;

class GeomTestBase : public UtilsTestBase {
protected:
    ScriptObject* NewWith(const char* className, std::vector<double> numbers)
    {
        std::vector<ScriptValue> args;
        for (double n : numbers) args.push_back(Num(n));
        return New(className, args);
    }
    ScriptObject* NewPoint(double x, double y) { return NewWith("flash.geom.Point", {x, y}); }
    std::string Text(ScriptObject* object) { return Show(Call(object, "toString")); }
    std::string Text(const ScriptValue& value)
    {
        if (VM->IsExceptionPending() || !value.IsObjectKind() || !value.GetObject()) return Show(value);
        return Text(static_cast<ScriptObject*>(value.GetObject()));
    }
    using UtilsTestBase::Text;
    ScriptValue CallClass(const char* className, const char* member, std::vector<ScriptValue> args)
    {
        ScriptClass* c = ClassOf(className);
        ScriptValue r = CallOn(c, member, ScriptValue(c), std::move(args));
        Held.push_back(r);
        return r;
    }
};

} // namespace GeomTest
