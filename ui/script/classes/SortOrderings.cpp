#include "ui/script/classes/SortOrderings.h"

#include "ui/kernel/StringUtil.h"
#include "ui/script/ScriptVM.h"

#include <cmath>
#include <cstring>

namespace Vantorium::Wqo {

int CompareBytes(const char* a, size_t aSize, const char* b, size_t bSize)
{
    const size_t common = aSize < bSize ? aSize : bSize;
    const int c = common ? std::memcmp(a, b, common) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return aSize < bSize ? -1 : aSize > bSize ? 1 : 0;
}

int CompareSortStrings(const SortStringFlags& flags, const ASString& a, const ASString& b)
{
    if (flags.Locale) {
        const ASString& first = flags.Descending ? b : a;
        const ASString& second = flags.Descending ? a : b;
        return first.LocaleCompare(second.ToCStr(), second.GetSize(), !flags.CaseInsensitive);
    }
    const int cmp = flags.CaseInsensitive ? StrCompareNoCase(a.ToCStr(), b.ToCStr())
                                          : CompareBytes(a.ToCStr(), a.GetSize(), b.ToCStr(), b.GetSize());
    return flags.Descending ? -cmp : cmp;
}

int CompareSortNumbers(double a, double b)
{
    if (a < b) return -1;
    if (a > b) return 1;
    const bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    return aNaN == bNaN ? 0 : aNaN ? 1 : -1;
}

int MapCompareResult(ScriptVM& vm, const ScriptValue& compare, const ScriptValue& a, const ScriptValue& b)
{
    const ScriptValue args[2] = {a, b};
    ScriptValue result;
    vm.Execute(compare, ScriptValue(), result, 2, args);
    if (vm.IsExceptionPending()) return 0;
    // Compare functions mostly answer a Number or an int: read those without the general conversion.
    double x = 0;
    if (result.GetKind() == ScriptValue::Kind_Number) x = result.GetNumber();
    else if (result.GetKind() == ScriptValue::Kind_Int) x = result.GetInt32();
    else if (!result.ToNumber(x)) return 0;
    // Zero counts as greater: a function answering 0 never makes two elements equal.
    if (x == 0) return std::signbit(x) ? -1 : 1;
    if (std::isnan(x)) return 1;
    return x < 0 ? -1 : 1;
}

} // namespace Vantorium::Wqo
