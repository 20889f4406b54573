#include "ui/script/ScriptValueArray.h"

namespace Vantorium::Wqo {

void ScriptValueArray::PopBack(ScriptValue& out)
{
    const size_t size = Values.GetSize();
    if (size == 0) return;
    out.Assign(Values[size - 1]);
    Values.Resize(size - 1);
}

} // namespace Vantorium::Wqo
