// Regular expressions from movies: any pattern with any flags compiles or is refused without a
// crash, and exec (from any lastIndex, inside a character too), replace, split, search and match
// on any subject, valid UTF-8 or not, end within the search bounds and read nothing outside it.
// The String methods that take character positions run on the same subject with the pattern as
// plain text: every position in both directions, and searches and cuts from the start offset.
// Input: one byte of flags, one byte of start offset, the pattern up to the first 0 byte, then
// the subject.
#include "UiKernelFuzz.h"

#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/toplevel/RegExp.h"
#include "ui/script/classes/toplevel/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

ScriptVM& TheVM()
{
    static ASStringManager* strings = new ASStringManager();
    static ScriptCycleCollector* collector = new ScriptCycleCollector();
    static ScriptVM* vm = new ScriptVM(nullptr, *strings, *collector);
    return *vm;
}

const MethodThunkEntry& StringMethod(const char* name)
{
    for (size_t i = 0; i < StringInstanceMethodCount; ++i)
        if (std::strcmp(StringInstanceMethods[i].Name, name) == 0) return StringInstanceMethods[i];
    __builtin_trap();
}

void CallString(ScriptVM& vm, const char* name, const ASString& self, unsigned argc, const ScriptValue* argv)
{
    const MethodThunkEntry& row = StringMethod(name);
    ScriptValue result;
    row.Thunk(row, vm, ScriptValue(self), result, argc, argv);
}

void StringPositions(ScriptVM& vm, const ASString& subject, const ASString& text, int32_t start)
{
    const int32_t length = int32_t(subject.GetLength());
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t k = -1; k <= length; ++k) {
            ScriptValue at;
            at.SetInt32(pass == 0 ? k : length - 1 - k);
            CallString(vm, "charCodeAt", subject, 1, &at);
            CallString(vm, "charAt", subject, 1, &at);
        }
    }
    ScriptValue args[2] = {ScriptValue(text), ScriptValue()};
    args[1].SetInt32(start);
    CallString(vm, "indexOf", subject, 2, args);
    CallString(vm, "lastIndexOf", subject, 2, args);
    CallString(vm, "split", subject, 1, args);
    ScriptValue cut[2];
    cut[0].SetInt32(start);
    cut[1].SetInt32(start + 5);
    for (const char* name : {"substr", "slice", "substring"}) CallString(vm, name, subject, 2, cut);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 12) return 0;
    StartUiKernelOnce();
    ScriptVM& vm = TheVM();
    ASStringManager& strings = vm.GetStringManager();
    static const char* const FlagLetters = "gimsx";
    char flags[8];
    size_t n = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (data[0] & (1 << bit)) flags[n++] = FlagLetters[bit];
    flags[n] = 0;
    const int32_t start = int32_t(data[1]) - 8;
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const size_t restSize = size - 2;
    const void* zero = std::memchr(rest, 0, restSize);
    const size_t patternSize = zero ? size_t(static_cast<const char*>(zero) - rest) : restSize;
    ASString pattern(strings), subject(strings), flagText(strings), replacement(strings);
    pattern = "";
    pattern.Append(rest, patternSize);
    subject = "";
    if (zero) subject.Append(rest + patternSize + 1, restSize - patternSize - 1);
    flagText = flags;
    replacement = "<$&>";
    {
        const ScriptValue args[] = {ScriptValue(pattern), ScriptValue(flagText)};
        ScriptPtr<ScriptObject> made;
        vm.ConstructBuiltinObject(made, "RegExp", 2, args);
        auto* re = made ? dynamic_cast<instance::RegExp*>(made.Get()) : nullptr;
        if (re) {
            const ScriptValue reValue(made.Get());
            ScriptValue result;
            re->LastIndex = start;
            for (int i = 0; i < 4; ++i) re->Exec(vm, subject, result);
            re->LastIndex = start;
            const ScriptValue replaceArgs[] = {reValue, ScriptValue(replacement)};
            RegExpReplace(vm, subject, 2, replaceArgs, result);
            RegExpSearch(vm, subject, 1, &reValue, result);
            re->LastIndex = 0;
            RegExpMatch(vm, subject, 1, &reValue, result);
            re->LastIndex = 0;
            RegExpSplit(vm, subject, reValue, 1, &reValue, result);
        }
    }
    StringPositions(vm, subject, pattern, start);
    vm.ClearExceptionPending();
    vm.SetException(ScriptValue());
    vm.GetCollector().ForceCollect(nullptr, 1);
    return 0;
}
