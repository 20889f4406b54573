// instance::TypedVector: a vector instance with the element store of one form. Vector.<int>,
// Vector.<uint> and Vector.<Number> hold unboxed numbers; Vector.<String> and object vectors hold
// values (their strings and objects referenced) and the collector visits them.
#pragma once

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"
#include "ui/script/classes/__AS3__/vec/VectorStorage.h"

namespace Vantorium::Wqo::instance {

template <typename Element> class TypedVector : public VectorObject {
public:
    // Memory of the traits' instance size, from AllocObject; the store coerces to elementType.
    TypedVector(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptClassTraits* elementType,
                bool acceptsDynamicNames)
        : VectorObject(collector, traits), Storage(collector->GetVM(), elementType),
          DynamicNames(acceptsDynamicNames)
    {
    }

    VectorStorageBase& GetStorage() override { return Storage; }
    VectorStorage<Element>& GetElements() { return Storage; }

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override
    {
        VectorObject::ForEachChild(collector, visitor);
        if (ScriptPtr<ScriptClassTraits>& type = Storage.GetElementTypeRef())
            visitor(collector, reinterpret_cast<ScriptCollectable**>(type.GetWordAddress()));
        if constexpr (std::is_same_v<Element, ScriptValue>) {
            ScriptValue* data = Storage.GetMutableData();
            for (uint32_t i = 0, n = Storage.GetLength(); i < n; ++i) VisitValue(collector, visitor, data[i]);
        }
    }

protected:
    bool AcceptsDynamicNames() const override { return DynamicNames; }

private:
    VectorStorage<Element> Storage;
    bool DynamicNames;
};

using Vector_int = TypedVector<int32_t>;
using Vector_uint = TypedVector<uint32_t>;
using Vector_double = TypedVector<double>;
using Vector_String = TypedVector<ScriptValue>;
using Vector_object = TypedVector<ScriptValue>;

} // namespace Vantorium::Wqo::instance
