#include "ui/script/ScriptValueArray.h"

#include <algorithm>

namespace Vantorium::Wqo {

void ScriptValueArray::PopBack(ScriptValue& out)
{
    const size_t size = Values.GetSize();
    if (size == Head) return;
    out.Assign(Values[size - 1]);
    Values.Resize(size - 1);
}

void ScriptValueArray::RemoveAt(size_t index)
{
    if (index >= GetSize()) return;
    if (index == 0) return RemoveFront(1);
    Values.RemoveAt(Head + index);
}

void ScriptValueArray::RemoveFront(size_t n)
{
    const size_t size = Values.GetSize();
    n = std::min(n, size - Head);
    for (size_t i = Head; i < Head + n; ++i) Values[i].SetUndefined();
    Head += n;
    if (Head == size) {
        Values.Resize(0);
        Head = 0;
        return;
    }
    if (Head < 16 || Head < size - Head) return;
    for (size_t i = Head; i < size; ++i) Values[i - Head].Swap(Values[i]);
    Values.Resize(size - Head);
    Head = 0;
}

} // namespace Vantorium::Wqo
