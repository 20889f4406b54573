// The native rows of the typed vectors: the length and fixed accessors, the text forms, the
// stack and queue operations, concat, slice, splice, the searches, the callback methods and sort.
// One body serves every element form through the vector's element store; methods that run script
// (conversions, callbacks, compare functions) hold the receiver and re-check the length before
// every element they read, since that script may shrink or grow the vector.
#include "ui/kernel/ArrayData.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/GuardedQuickSort.h"
#include "ui/script/classes/JoinGuard.h"
#include "ui/script/classes/SortOrderings.h"
#include "ui/script/classes/VectorClass.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"
#include "ui/script/classes/__AS3__/vec/VectorStorage.h"

#include <algorithm>
#include <type_traits>

namespace Vantorium::Wqo {

namespace {

constexpr int32_t ArrayConcat = 1001;

void ThrowNoMemory(ScriptVM& vm)
{
    if (!vm.IsExceptionPending())
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
}

void ThrowTypeMismatch(ScriptVM& vm)
{
    if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
}

// A new, empty, unfixed vector of the receiver's class, put into result.
instance::VectorObject* MakeLike(ScriptVM& vm, instance::VectorObject& receiver, ScriptValue& result)
{
    ScriptValue made;
    static_cast<ScriptNamedTraits*>(receiver.GetTraits())->MakeObject(made);
    instance::VectorObject* vector = instance::VectorObject::FromValue(made);
    if (!vector) {
        ThrowNoMemory(vm);
        return nullptr;
    }
    result.Pick(made);
    return vector;
}

// Appends a value already of the element type, within the size limit.
bool AppendChecked(VectorStorageBase& storage, const ScriptValue& value)
{
    return storage.CheckFits(uint64_t(storage.GetLength()) + 1) && storage.AppendValue(value);
}

void LengthGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue))
        result.SetUInt32(v->GetStorage().GetLength());
}

void LengthSet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned argc,
               const ScriptValue* argv)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    uint32_t length = 0;
    if (!v || argc < 1 || !argv[0].ToUInt32(length)) return;
    v->GetStorage().SetLength(length);
}

void FixedGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
              const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue))
        result.SetBool(v->GetStorage().IsFixed());
}

void FixedSet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned argc,
              const ScriptValue* argv)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue))
        if (argc >= 1) v->GetStorage().SetFixed(argv[0].ToBoolean());
}

void Push(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    if (!v) return;
    if (v->GetStorage().Push(argc, argv)) result.SetUInt32(v->GetStorage().GetLength());
}

void Pop(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
         const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue)) v->GetStorage().Pop(result);
}

void Shift(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
           const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue)) v->GetStorage().Shift(result);
}

void Reverse(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue)) {
        v->GetStorage().Reverse();
        result.Assign(thisValue);
    }
}

// Elements as text with the separator between them; null elements add nothing. An element's
// conversion may run script that shortens the vector: the text then ends at the new length. A
// vector that holds itself joins as the empty text where it recurs.
void JoinInto(ScriptVM& vm, instance::VectorObject& vector, const char* separator, size_t separatorSize,
              ScriptValue& result)
{
    const JoinGuard guard(vm, &vector);
    if (!guard.MayJoin() && !guard.IsCycle()) return;
    StringBuffer buffer(vm.GetHeap());
    VectorStorageBase& storage = vector.GetStorage();
    const uint32_t length = guard.IsCycle() ? 0 : storage.GetLength();
    if (!JoinGuard::SeparatorsFit(vm, length, separatorSize)) return;
    ScriptWorkMeter meter(vm);
    for (uint32_t i = 0; i < length && i < storage.GetLength(); ++i) {
        if (meter.Step()) return;
        if (i) buffer.AppendString(separator, intptr_t(separatorSize));
        ScriptValue element;
        storage.InitValue(i, element);
        if (element.IsUndefined() || element.IsNull()) continue;
        if (!element.AppendToStringBuffer(buffer)) return;
    }
    ASStringNode* node = vm.GetStringManager().CreateStringNode(buffer.ToCStr(), buffer.GetSize());
    if (!node) return ThrowNoMemory(vm);
    ASString text(vm.GetStringManager());
    text.AssignNode(node); // takes the new node's reference
    result.AssignString(text);
}

void ToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
              const ScriptValue*)
{
    const ScriptValue receiver = thisValue;
    if (instance::VectorObject* v = instance::VectorObject::FromThis(vm, receiver)) JoinInto(vm, *v, ",", 1, result);
}

// The separator: "," when absent, nothing for null, else its text (undefined gives "undefined").
void Join(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    const ScriptValue receiver = thisValue;
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, receiver);
    if (!v) return;
    ASString separator(vm.GetStringManager());
    if (argc == 0) separator = ",";
    else if (argv[0].IsNull()) separator = "";
    else if (!argv[0].ToString(separator)) return;
    JoinInto(vm, *v, separator.ToCStr(), separator.GetSize(), result);
}

// Every value must already be of the element type (no conversion: an int is no Number); the
// first that is not raises TypeError 1034 before anything is inserted.
void Unshift(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
             const ScriptValue* argv)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    if (!v) return;
    VectorStorageBase& storage = v->GetStorage();
    if (storage.IsFixed()) return vm.ThrowRangeError(ScriptError(ScriptError::FixedVectorLength, vm));
    for (unsigned i = 0; i < argc; ++i)
        if (!ScriptVM::IsSubtypeOf(vm.GetValueClassTraits(argv[i]), storage.GetElementType()))
            return ThrowTypeMismatch(vm);
    if (storage.InsertValues(0, argc, argv)) result.SetUInt32(storage.GetLength());
}

// A copy of this vector followed by each argument: a vector of this very class adds its
// elements, a value of the element type adds itself; an Array is Error 1001 and anything else
// TypeError 1034, keeping what was added before it.
void Concat(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    if (!v) return;
    instance::VectorObject* made = MakeLike(vm, *v, result);
    if (!made) return;
    VectorStorageBase& storage = made->GetStorage();
    // A copy of a long vector may take longer than the script's time limit: it is cut there.
    ScriptWorkMeter meter(vm);
    if (!storage.AppendRange(v->GetStorage(), 0, v->GetStorage().GetLength(), &meter)) return;
    for (unsigned i = 0; i < argc; ++i) {
        const ScriptValue& value = argv[i];
        const ScriptTraits* traits =
            value.IsObjectKind() && value.GetObject() ? static_cast<ScriptObject*>(value.GetObject())->GetTraits() : nullptr;
        if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Array)
            return vm.ThrowError(ScriptError(ArrayConcat, vm));
        if (traits && !traits->IsClassTraits() && (traits->GetFlags() & ScriptTraits::Flag_ArrayLike)) {
            instance::VectorObject* other = instance::VectorObject::FromValue(value);
            if (!other || traits != v->GetTraits()) return ThrowTypeMismatch(vm);
            if (!storage.AppendRange(other->GetStorage(), 0, other->GetStorage().GetLength(), &meter)) return;
            continue;
        }
        if (!ScriptVM::IsSubtypeOf(vm.GetValueClassTraits(value), storage.GetElementType())) return ThrowTypeMismatch(vm);
        if (!AppendChecked(storage, value)) return ThrowNoMemory(vm);
    }
}

// Elements from start up to end (16777215 when absent), both counted from the end when negative.
void Slice(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
           const ScriptValue* argv)
{
    const ScriptValue receiver = thisValue;
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, receiver);
    if (!v) return;
    instance::VectorObject* made = MakeLike(vm, *v, result);
    if (!made) return;
    int32_t start = 0, end = 0xFFFFFF;
    if (argc >= 1 && !argv[0].ToInt32(start)) return;
    if (argc >= 2 && !argv[1].ToInt32(end)) return;
    // The length after the conversions, which may have run script.
    const int64_t length = v->GetStorage().GetLength();
    int64_t s = start, e = end;
    if (s < 0) s = std::max<int64_t>(s + length, 0);
    if (e < 0) e += length;
    e = std::min(e, length);
    ScriptWorkMeter meter(vm);
    if (s < e) made->GetStorage().AppendRange(v->GetStorage(), uint32_t(s), uint32_t(e - s), &meter);
}

// Removes deleteCount elements from startIndex into a new vector and inserts the items there.
// Items are converted to the element type as push converts them; one that does not convert
// raises TypeError 1034 after the ones before it are inserted.
void Splice(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    const ScriptValue receiver = thisValue;
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, receiver);
    if (!v) return;
    VectorStorageBase& storage = v->GetStorage();
    if (storage.IsFixed()) return vm.ThrowRangeError(ScriptError(ScriptError::FixedVectorLength, vm));
    int32_t start = 0;
    uint32_t count = 0;
    if (argc >= 1 && !argv[0].ToInt32(start)) return;
    if (argc >= 2 && !argv[1].ToUInt32(count)) return;
    // Positions are taken against the length after the conversions, which may have run script.
    const int64_t length = storage.GetLength();
    int64_t s = start;
    if (s < 0) s += length;
    if (argc < 2) {
        count = uint32_t(length - s);
    } else if (count != 0 && (s + int64_t(count) < 0 || s + int64_t(count) > length)) {
        // The end is taken in 64 bits, so a huge count cannot wrap round to a small end. Only a
        // range that removes something is checked: splice(5, 0, x) on three elements inserts
        // nothing and raises nothing.
        return vm.ThrowRangeError(ScriptError(ScriptError::IndexOutOfRange, vm));
    }
    instance::VectorObject* made = MakeLike(vm, *v, result);
    if (!made || s > length || s < 0) return;
    const uint32_t removed = uint32_t(std::min<int64_t>(count, length - s));
    // Cut by the time limit while the removed elements are copied out, the receiver is unchanged.
    ScriptWorkMeter meter(vm);
    if (!made->GetStorage().AppendRange(storage, uint32_t(s), removed, &meter)) return;
    storage.RemoveRange(uint32_t(s), removed);
    if (argc < 3) return;
    ArrayData<ScriptValue> items(vm.GetHeap());
    if (!items.Reserve(argc - 2)) return ThrowNoMemory(vm);
    for (unsigned i = 2; i < argc; ++i) {
        ScriptValue coerced;
        if (!storage.CoerceElement(argv[i], coerced)) break;
        items.PushBack(coerced);
    }
    const uint32_t at = uint32_t(std::min<int64_t>(s, storage.GetLength()));
    storage.InsertValues(at, uint32_t(items.GetSize()), items.GetData());
}

// fromIndex defaults to 0 for indexOf and 2147483647 for lastIndexOf.
void Search(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv,
            bool last)
{
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, thisValue);
    if (!v) return;
    int32_t from = last ? 2147483647 : 0;
    if (argc >= 2 && !argv[1].ToInt32(from)) return;
    ScriptValue search;
    if (argc >= 1) search.Assign(argv[0]);
    const int32_t index = v->GetStorage().IndexOf(search, from, last);
    if (!vm.IsExceptionPending()) result.SetInt32(index);
}

void IndexOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
             const ScriptValue* argv)
{
    Search(vm, thisValue, result, argc, argv, false);
}

void LastIndexOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                 unsigned argc, const ScriptValue* argv)
{
    Search(vm, thisValue, result, argc, argv, true);
}

enum class Walk { Every, Some, ForEach, Map, Filter };

enum class CallbackClass { Missing, Refused, Callable };

CallbackClass Classify(const ScriptValue& callback)
{
    if (callback.IsUndefined() || callback.IsNull()) return CallbackClass::Missing;
    switch (callback.GetKind()) {
    case ScriptValue::Kind_Boolean:
    case ScriptValue::Kind_Int:
    case ScriptValue::Kind_UInt:
    case ScriptValue::Kind_Number:
    case ScriptValue::Kind_String:
    case ScriptValue::Kind_Namespace:
    case ScriptValue::Kind_InstanceTraits:
    case ScriptValue::Kind_ClassTraits: return CallbackClass::Refused;
    default: return CallbackClass::Callable;
    }
}

// every, some and forEach visit the elements there were at the start (fewer when a callback
// shortens the vector); map and filter go on while the index is below the current length. Only
// the Boolean true counts as true.
void CallbackWalk(Walk kind, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                  const ScriptValue* argv)
{
    const ScriptValue receiver = thisValue; // held: a callback may drop every other reference
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, receiver);
    if (!v) return;
    instance::VectorObject* made = nullptr;
    if (kind == Walk::Map || kind == Walk::Filter) {
        made = MakeLike(vm, *v, result);
        if (!made) return;
    }
    if (kind == Walk::Every || kind == Walk::Some) result.SetBool(false);
    const ScriptValue callback = argc >= 1 ? argv[0] : ScriptValue();
    switch (Classify(callback)) {
    case CallbackClass::Missing: return;
    case CallbackClass::Refused: return ThrowTypeMismatch(vm);
    case CallbackClass::Callable: break;
    }
    const ScriptValue self = argc >= 2 && !argv[1].IsUndefined() && !argv[1].IsNull() ? argv[1] : callback;
    VectorStorageBase& storage = v->GetStorage();
    const uint32_t first = storage.GetLength();
    const bool growing = kind == Walk::Map || kind == Walk::Filter;
    // A callback that keeps growing the vector would keep map and filter going: the meter ends
    // them at the time limit even when the callback never enters the interpreter.
    ScriptWorkMeter meter(vm);
    for (uint32_t i = 0; i < storage.GetLength() && (growing || i < first); ++i) {
        if (meter.Step()) return;
        ScriptValue args[3];
        storage.InitValue(i, args[0]);
        args[1].SetUInt32(i);
        args[2] = receiver;
        ScriptValue answered;
        vm.Execute(callback, self, answered, 3, args);
        if (vm.IsExceptionPending()) return;
        const bool isBoolean = answered.GetKind() == ScriptValue::Kind_Boolean;
        const bool isTrue = isBoolean && answered.GetBool();
        switch (kind) {
        case Walk::Every:
            if (!isTrue) return;
            break;
        case Walk::Some:
            if (isTrue) return result.SetBool(true);
            if (!isBoolean) return;
            break;
        case Walk::ForEach: break;
        case Walk::Map: {
            ScriptValue coerced;
            if (!made->GetStorage().CoerceElement(answered, coerced)) return;
            if (!AppendChecked(made->GetStorage(), coerced)) return ThrowNoMemory(vm);
            break;
        }
        case Walk::Filter:
            // The element as it is after the call, if the call left it there.
            if (isTrue && i < storage.GetLength()) {
                ScriptValue element;
                storage.InitValue(i, element);
                if (!AppendChecked(made->GetStorage(), element)) return ThrowNoMemory(vm);
            }
            break;
        }
    }
    if (kind == Walk::Every) result.SetBool(true);
}

template <Walk kind>
void Callback(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
              const ScriptValue* argv)
{
    CallbackWalk(kind, vm, thisValue, result, argc, argv);
}

constexpr int32_t SortUnique = 4, SortIndexed = 8;

constexpr int32_t SortCaseInsensitive = 1, SortDescending = 2, SortNumeric = 16;

bool IsNumberValue(const ScriptValue& value)
{
    const ScriptValue::Kind kind = value.GetKind();
    return kind == ScriptValue::Kind_Int || kind == ScriptValue::Kind_UInt || kind == ScriptValue::Kind_Number;
}

// The order Array's option words give two elements: as numbers or as texts (optionally without
// case), reversed when descending.
int OptionOrder(ScriptVM& vm, int32_t options, const ScriptValue& a, const ScriptValue& b)
{
    int order = 0;
    if (options & SortNumeric) {
        double x = 0, y = 0;
        if (!a.ToNumber(x) || !b.ToNumber(y)) return 0;
        order = CompareSortNumbers(x, y);
    } else {
        ASString ta(vm.GetStringManager()), tb(vm.GetStringManager());
        if (!a.ToString(ta) || !b.ToString(tb)) return 0;
        SortStringFlags flags;
        flags.CaseInsensitive = (options & SortCaseInsensitive) != 0;
        order = CompareSortStrings(flags, ta, tb);
        order = order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    return (options & SortDescending) ? -order : order;
}

// Whether a value can serve as a compare function (a number of option words sorts too).
bool IsSortCallable(const ScriptValue& value)
{
    const ScriptValue::Kind kind = value.GetKind();
    if (kind >= ScriptValue::Kind_Thunk && kind <= ScriptValue::Kind_VTableIndex) return true;
    if (kind >= ScriptValue::Kind_Object && kind <= ScriptValue::Kind_ThunkFunction) return value.GetObject() != nullptr;
    return kind > ScriptValue::Kind_ThunkFunction;
}

// An element copy as the value a compare function receives.
ScriptValue Boxed(const ScriptValue& value) { return value; }
ScriptValue Boxed(int32_t value)
{
    ScriptValue out;
    out.SetInt32(value);
    return out;
}
ScriptValue Boxed(uint32_t value)
{
    ScriptValue out;
    out.SetUInt32(value);
    return out;
}
ScriptValue Boxed(double value)
{
    ScriptValue out;
    out.SetNumber(value);
    return out;
}

// Sorts copies of the elements, so a compare function that changes the vector cannot make the
// sort read moved or freed storage; the copies are written back at the end, those beyond a length
// the compare function shortened dropped. Values are counted copies; the unboxed forms copy their
// plain numbers, a quarter or an eighth of the bytes to move, and box each compare argument. After
// a compare call raised, later comparisons answer "not less" without calling again; the sort still
// completes and the error reaches the script when sort returns.
template <typename Record>
void SortCopies(ScriptVM& vm, instance::VectorObject& v, const ScriptValue& receiver, const ScriptValue& compare,
                int32_t options, ScriptValue& result)
{
    VectorStorageBase& storage = v.GetStorage();
    ArrayData<Record> sorted(vm.GetHeap());
    const uint32_t count = storage.GetLength();
    // The copies answer to the same size limit as the elements.
    if (uint64_t(count) * sizeof(Record) > VectorStorageBase::MaxElementBytes || !sorted.Resize(count))
        return ThrowNoMemory(vm);
    if constexpr (std::is_same_v<Record, ScriptValue>) {
        for (uint32_t i = 0; i < count; ++i) storage.InitValue(i, sorted[i]);
    } else {
        const Record* data = static_cast<VectorStorage<Record>&>(storage).GetData();
        std::copy(data, data + count, sorted.GetData());
    }
    const bool byOptions = IsNumberValue(compare);
    const auto compareOf = [&](const Record& a, const Record& b) {
        if (vm.IsExceptionPending()) return 0;
        if (byOptions) return OptionOrder(vm, options, Boxed(a), Boxed(b));
        if constexpr (std::is_same_v<Record, ScriptValue>) return MapCompareResult(vm, compare, a, b);
        else return MapCompareResult(vm, compare, Boxed(a), Boxed(b));
    };
    // The time limit is asked before each range and, with a compare function, between its calls.
    ScriptWorkMeter meter(vm);
    const bool calls = !byOptions;
    GuardedQuickSort(
        sorted.GetData(), 0, count,
        [&](const Record& a, const Record& b) {
            if (calls && (meter.HasStopped() || meter.Step(CompareCallSteps))) return false;
            return compareOf(a, b) < 0;
        },
        SortRangeStop{meter});
    if (meter.HasStopped()) return;
    if (options & SortUnique)
        for (uint32_t j = 1; j < count; ++j)
            if (compareOf(sorted[j - 1], sorted[j]) == 0) return result.SetNull();
    if (options & SortIndexed) {
        instance::VectorObject* made = MakeLike(vm, v, result);
        if (!made) return;
        for (uint32_t i = 0; i < count; ++i)
            if (!AppendChecked(made->GetStorage(), Boxed(sorted[i]))) return ThrowNoMemory(vm);
        return;
    }
    const uint32_t kept = std::min(count, storage.GetLength());
    for (uint32_t i = 0; i < kept; ++i) storage.StoreValue(i, Boxed(sorted[i]));
    result.Assign(receiver);
}

void Sort(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    const ScriptValue receiver = thisValue;
    instance::VectorObject* v = instance::VectorObject::FromThis(vm, receiver);
    if (!v) return;
    if (argc < 1 || (!IsSortCallable(argv[0]) && !IsNumberValue(argv[0]))) return ThrowTypeMismatch(vm);
    const ScriptValue compare = argv[0];
    int32_t options = 0;
    if (IsNumberValue(compare)) {
        if (!compare.ToInt32(options)) return;
    } else if (argc >= 2 && !argv[1].ToInt32(options)) {
        vm.ClearExceptionPending();
        return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    }
    // Only the VM's own int, uint and Number vector classes make instances with these traits.
    const ScriptTraits* traits = v->GetTraits();
    if (traits == vm.GetBuiltinTraits(ScriptVM::Builtin::VectorInt))
        return SortCopies<int32_t>(vm, *v, receiver, compare, options, result);
    if (traits == vm.GetBuiltinTraits(ScriptVM::Builtin::VectorUInt))
        return SortCopies<uint32_t>(vm, *v, receiver, compare, options, result);
    if (traits == vm.GetBuiltinTraits(ScriptVM::Builtin::VectorDouble))
        return SortCopies<double>(vm, *v, receiver, compare, options, result);
    SortCopies<ScriptValue>(vm, *v, receiver, compare, options, result);
}

constexpr const char* Builtin = ScriptVM::BuiltinNamespaceUri;
constexpr uint32_t Any = MethodThunkEntry::AnyArgumentCount;

} // namespace

const MethodThunkEntry VectorClass::InstanceMethods[VectorClass::InstanceMethodCount] = {
    {LengthGet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {LengthSet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1)},
    {FixedSet, nullptr, "fixed", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1)},
    {FixedGet, nullptr, "fixed", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {ToString, nullptr, "toString", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {ToString, nullptr, "toLocaleString", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Join, nullptr, "join", Builtin, MethodThunkEntry::Pack(0, 0, 0, 1)},
    {Callback<Walk::Every>, nullptr, "every", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Callback<Walk::ForEach>, nullptr, "forEach", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Callback<Walk::Map>, nullptr, "map", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Push, nullptr, "push", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Callback<Walk::Some>, nullptr, "some", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Unshift, nullptr, "unshift", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Concat, nullptr, "concat", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Callback<Walk::Filter>, nullptr, "filter", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Pop, nullptr, "pop", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Reverse, nullptr, "reverse", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Shift, nullptr, "shift", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Slice, nullptr, "slice", Builtin, MethodThunkEntry::Pack(0, 0, 0, 2)},
    {Sort, nullptr, "sort", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Splice, nullptr, "splice", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {IndexOf, nullptr, "indexOf", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {LastIndexOf, nullptr, "lastIndexOf", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
};

} // namespace Vantorium::Wqo
