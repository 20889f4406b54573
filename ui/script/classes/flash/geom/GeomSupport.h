// What the flash.geom classes share: the receiver and argument tests of their members (a null
// object argument raises TypeError 1009, an object of another class TypeError 1034) and the
// construction of their results by qualified name, so a script subclass is never produced.
#pragma once

#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <initializer_list>
#include <vector>

namespace Vantorium::Wqo {

// The native object of argument i; null with TypeError 1009 (null, undefined or missing) or
// 1034 (another class) raised.
template <class T> T* GeomArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, unsigned i)
{
    if (i >= argc || argv[i].IsNull() || argv[i].IsUndefined()) {
        vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
        return nullptr;
    }
    if (argv[i].IsObjectKind())
        if (T* object = dynamic_cast<T*>(static_cast<ScriptObject*>(argv[i].GetObject()))) return object;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

// Converts the first count arguments to Numbers in order into out; false at the first
// conversion that raised (the later ones keep their values).
inline bool NumberArguments(unsigned argc, const ScriptValue* argv, std::initializer_list<double*> out)
{
    unsigned i = 0;
    for (double* field : out) {
        if (i < argc && !argv[i].ToNumber(*field)) return false;
        ++i;
    }
    return true;
}

// A new instance of the named class built with Number arguments into result; false (result
// null) when the construction failed.
inline bool ConstructWithNumbers(ScriptVM& vm, const char* qualifiedName, std::initializer_list<double> numbers,
                                 ScriptValue& result)
{
    std::vector<ScriptValue> args;
    for (double n : numbers) {
        ScriptValue v;
        v.SetNumber(n);
        args.push_back(v);
    }
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructBuiltinObject(made, qualifiedName, unsigned(args.size()), args.data()) || !made.Get()) {
        result.SetNull();
        return false;
    }
    result = ScriptValue(made.Get());
    return true;
}

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

// "(" name0 "=" value0 ", " name1 "=" ... ")" with each Number in the script Number-to-String
// form, as the geometry classes' toString give it.
ASString GeomText(ScriptVM& vm, std::initializer_list<const char*> names, std::initializer_list<double> values);

} // namespace Vantorium::Wqo

namespace Vantorium {
class WeakPtrProxy;
}

namespace Vantorium::Wqo {

class DisplayObjectBase;

// A display object held through its weak proxy: it does not keep the object alive, and Get gives
// null once the object is gone.
class DisplayLink {
public:
    DisplayLink() = default;
    ~DisplayLink() { Reset(nullptr); }
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Links to object (null unlinks); false when its proxy could not be made (left unlinked).
    bool Reset(DisplayObjectBase* object);
    DisplayObjectBase* Get() const;

private:
    WeakPtrProxy* pProxy = nullptr;
};

} // namespace Vantorium::Wqo
