// The orderings Array and Vector sort by: text order of sort keys (byte-wise, without case, or
// by the locale's collation) and the rule that turns a script compare function's answer into -1
// or 1 (0 only when the call raised or gave no number).
#pragma once

#include "ui/player/ASString.h"

namespace Vantorium::Wqo {

class ScriptValue;
class ScriptVM;

struct SortStringFlags {
    bool Descending = false;
    bool CaseInsensitive = false;
    bool Locale = false;
};

int CompareSortStrings(const SortStringFlags& flags, const ASString& a, const ASString& b);
// Byte-wise order of two texts: the first differing byte as unsigned, then the shorter first.
int CompareBytes(const char* a, size_t aSize, const char* b, size_t bSize);
int MapCompareResult(ScriptVM& vm, const ScriptValue& compare, const ScriptValue& a, const ScriptValue& b);

} // namespace Vantorium::Wqo
