#include "ui/script/classes/Array.h"

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo::instance {

Array::Array(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), Values(collector->GetVM() ? collector->GetVM()->GetHeap() : nullptr)
{
}

void Array::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    for (size_t i = 0; i < Values.GetSize(); ++i) VisitValue(collector, visitor, Values[i]);
}

const ScriptValue& Array::At(uint32_t index) const
{
    return index < Values.GetSize() ? Values[index] : ScriptValue::GetUndefined();
}

bool Array::Append(const ScriptValue& value) { return Values.PushBack(value); }

bool Array::AppendRange(const ScriptValueArray& source, size_t start)
{
    return ScriptVM::AppendValues(Values, start, source);
}

bool Array::Set(uint32_t index, const ScriptValue& value)
{
    if (index >= Values.GetSize() && !Values.Resize(size_t(index) + 1)) return false;
    Values[index].Assign(value);
    return true;
}

} // namespace Vantorium::Wqo::instance
