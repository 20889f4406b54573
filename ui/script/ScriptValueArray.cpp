#include "ui/script/ScriptValueArray.h"

namespace Vantorium::Wqo {

void ScriptValueArray::PopBack(ScriptValue& out)
{
    const size_t size = Values.GetSize();
    if (size == 0) return;
    out.Assign(Values[size - 1]);
    Values.Resize(size - 1);
}

void ScriptValueArray::RemoveAt(size_t index)
{
    if (index >= Values.GetSize()) return;
    if (Values.GetSize() == 1) {
        Values.Resize(0);
        return;
    }
    Values.RemoveAt(index);
}

} // namespace Vantorium::Wqo
