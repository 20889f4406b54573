// The orderings Array and Vector sort by: text order of sort keys (byte-wise, without case, or
// by the locale's collation) and the rule that turns a script compare function's answer into -1
// or 1 (0 only when the call raised or gave no number), and how a sort answers to the script
// time limit.
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/ScriptWorkMeter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ScriptValue;
class ScriptVM;

struct SortStringFlags {
    bool Descending = false;
    bool CaseInsensitive = false;
    bool Locale = false;
};

int CompareSortStrings(const SortStringFlags& flags, const ASString& a, const ASString& b);
// Numeric order of sort keys: NaN after every number and equal to NaN, so that keys that are not
// numbers still give a consistent order and leave the numbers sorted among themselves.
int CompareSortNumbers(double a, double b);
// Byte-wise order of two texts: the first differing byte as unsigned, then the shorter first.
int CompareBytes(const char* a, size_t aSize, const char* b, size_t bSize);
int MapCompareResult(ScriptVM& vm, const ScriptValue& compare, const ScriptValue& a, const ScriptValue& b);

// A call of a script compare function counts as this many steps of native work.
constexpr uint32_t CompareCallSteps = 64;

// GuardedQuickSort's stop: the time limit is asked before each range, the range's records being
// its work.
struct SortRangeStop {
    ScriptWorkMeter& Meter;
    bool operator()(size_t records) const { return Meter.Step(uint32_t(std::min<size_t>(records, 0xFFFFFFFFu))); }
};

} // namespace Vantorium::Wqo
