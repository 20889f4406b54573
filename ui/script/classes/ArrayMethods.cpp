// The native methods of Array: the length accessors, join, the stack and queue operations,
// concat, slice, splice, sort, the searches and the callback methods, all over the receiver's storage.
#include "ui/script/classes/ArrayClass.h"

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/StringUtil.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptWorkMeter.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/GuardedQuickSort.h"
#include "ui/script/classes/JoinGuard.h"
#include "ui/script/classes/SortOrderings.h"

#include <algorithm>
#include <vector>

namespace Vantorium::Wqo {

namespace {

// The receiver as an Array, or null with TypeError 1034.
instance::Array* ArrayThis(ScriptVM& vm, const ScriptValue& thisValue)
{
    if (thisValue.IsObjectKind() && thisValue.GetObject()) {
        auto* object = static_cast<ScriptObject*>(thisValue.GetObject());
        if (object->GetTraits() && object->GetTraits()->GetTypeNumber() == ScriptTraits::Type_Array)
            return static_cast<instance::Array*>(object);
    }
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

void ThrowNoMemory(ScriptVM& vm)
{
    if (!vm.IsExceptionPending())
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
}

// A new array of the receiver's own class, put into result; no script constructor runs.
instance::Array* MakeLike(ScriptVM& vm, instance::Array& receiver, ScriptValue& result)
{
    ScriptValue made;
    static_cast<ScriptNamedTraits*>(receiver.GetTraits())->MakeObject(made);
    if (!made.IsObjectKind() || !made.GetObject()) {
        ThrowNoMemory(vm);
        return nullptr;
    }
    result.Pick(made);
    return static_cast<instance::Array*>(result.GetObject());
}

// The stored indexes of an Array in ascending order, below its current length. The dense run is
// walked by index; the sparse keys come from one sorted snapshot, taken again only when the
// storage changed since, so a callback sees the elements it adds or removes while a run of
// billions of holes costs nothing.
class StoredIndexWalk {
public:
    explicit StoredIndexWalk(const SparseArray& storage) : Storage(storage) {}
    ~StoredIndexWalk() { SparseArray::FreeKeys(Keys); }
    StoredIndexWalk(const StoredIndexWalk&) = delete;
    StoredIndexWalk& operator=(const StoredIndexWalk&) = delete;

    // The first stored index after previous (-1: from the start), or -1 when none is left; false
    // when memory ran out.
    bool Next(int64_t previous, int64_t& next)
    {
        next = -1;
        uint64_t from = uint64_t(previous + 1);
        if (from >= Storage.GetLength()) return true;
        if (from < Storage.GetDenseSize()) {
            from = Storage.GetNextDenseIndex(from);
            if (from < Storage.GetDenseSize()) {
                next = int64_t(from);
                return true;
            }
        }
        if (Storage.GetSparseCount() == 0) return true;
        if (!Keys || Storage.GetChangeCount() != Seen) {
            SparseArray::FreeKeys(Keys);
            Keys = nullptr;
            Count = Cursor = 0;
            if (!Storage.CollectKeys(from, Storage.GetLength() - 1, Keys, Count)) return false;
            Seen = Storage.GetChangeCount();
        }
        while (Cursor < Count && Keys[Cursor] < from) ++Cursor;
        if (Cursor < Count && Keys[Cursor] < Storage.GetLength()) next = int64_t(Keys[Cursor]);
        return true;
    }

private:
    const SparseArray& Storage;
    uint64_t* Keys = nullptr;
    uint64_t Count = 0, Cursor = 0, Seen = 0;
};

void LengthGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    if (instance::Array* array = ArrayThis(vm, thisValue)) result.SetUInt32(array->GetLength());
}

void LengthSet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned argc,
               const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    uint32_t length = 0;
    if (!array || argc < 1 || !argv[0].ToUInt32(length)) return;
    if (!array->Resize(length)) ThrowNoMemory(vm);
}

// Elements as text with separator between them; null and undefined (holes too) add nothing.
// Only stored elements are visited: the separators of a run of holes go in with one resize, so
// a huge sparse length costs its text, not a step per hole. appendElement adds one element's
// text and answers false to stop (a conversion raised).
template <typename AppendElement>
void JoinStored(ScriptVM& vm, instance::Array& array, const char* separator, size_t separatorSize,
                ScriptValue& result, AppendElement appendElement)
{
    const JoinGuard guard(vm, &array);
    if (!guard.MayJoin() && !guard.IsCycle()) return;
    const uint64_t length = guard.IsCycle() ? 0 : array.GetStorage().GetLength();
    if (!JoinGuard::SeparatorsFit(vm, length, separatorSize)) return;
    StringBuffer buffer(vm.GetHeap());
    StoredIndexWalk walk(array.GetStorage());
    ScriptWorkMeter meter(vm);
    uint64_t separators = 0; // one goes before every index but the first
    for (int64_t i = -1;;) {
        if (!walk.Next(i, i)) return ThrowNoMemory(vm);
        if (i < 0 || uint64_t(i) >= length) break;
        if (meter.Step()) return;
        JoinGuard::AppendRepeated(buffer, separator, separatorSize, uint64_t(i) - separators);
        separators = uint64_t(i);
        const ScriptValue value = array.At(uint64_t(i)); // the conversion may run script that changes the array
        if (value.IsUndefined() || value.IsNull()) continue;
        if (!appendElement(buffer, value)) break;
    }
    if (!vm.IsExceptionPending() && length > 0)
        JoinGuard::AppendRepeated(buffer, separator, separatorSize, length - 1 - separators);
    ASStringNode* node = vm.GetStringManager().CreateStringNode(buffer.ToCStr(), buffer.GetSize());
    if (!node) return ThrowNoMemory(vm);
    ASString text(vm.GetStringManager());
    text.AssignNode(node); // takes the new node's reference
    result.AssignString(text);
}

void JoinInto(ScriptVM& vm, instance::Array& array, const char* separator, size_t separatorSize, ScriptValue& result)
{
    JoinStored(vm, array, separator, separatorSize, result,
               [](StringBuffer& buffer, const ScriptValue& value) { return value.AppendToStringBuffer(buffer); });
}

void Join(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    ASString separator(vm.GetStringManager());
    // No separator, or undefined, joins with commas.
    if (argc == 0 || argv[0].IsUndefined()) separator = ",";
    else if (!argv[0].ToString(separator)) return;
    JoinInto(vm, *array, separator.ToCStr(), separator.GetSize(), result);
}

// A length past 2^32 - 1 cannot be stored: the operation ends with a RangeError once its stores
// are done.
void ThrowLengthPastLimit(ScriptVM& vm)
{
    if (!vm.IsExceptionPending()) vm.ThrowRangeError(ScriptError(ScriptError::ArrayLengthNotInteger, vm));
}

void Pop(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
         const ScriptValue*)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    SparseArray& storage = array->GetStorage();
    if (storage.GetLength() == 0) return result.SetUndefined();
    result.Assign(storage.At(storage.GetLength() - 1));
    storage.DeleteAt(storage.GetLength() - 1, false);
}

void Push(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    const uint64_t before = array->GetStorage().GetLength();
    if (!array->GetStorage().Append(argc, argv)) return ThrowNoMemory(vm);
    if (!array->SettlePastLastIndex(before)) return ThrowLengthPastLimit(vm);
    result.SetUInt32(array->GetLength());
}

void Reverse(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    if (!array->GetStorage().Reverse()) return ThrowNoMemory(vm);
    result.Assign(thisValue);
}

bool IsArrayInstance(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return false;
    ScriptTraits* traits = static_cast<ScriptObject*>(value.GetObject())->GetTraits();
    return traits && traits->GetTypeNumber() == ScriptTraits::Type_Array;
}

void Concat(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    // The joined length is known before anything is copied: past 2^32 - 1 the new array could
    // not hold it, and nothing else would have changed.
    uint64_t total = array->GetStorage().GetLength();
    for (unsigned i = 0; i < argc; ++i)
        total += IsArrayInstance(argv[i]) ? static_cast<instance::Array*>(argv[i].GetObject())->GetStorage().GetLength() : 1;
    if (total > 0xFFFFFFFF) return ThrowLengthPastLimit(vm);
    instance::Array* made = MakeLike(vm, *array, result);
    if (!made) return;
    SparseArray& storage = made->GetStorage();
    // A copy of a long array may take longer than the script's time limit: it is cut there.
    ScriptWorkMeter meter(vm);
    bool ok = storage.CopyFrom(array->GetStorage(), &meter);
    // Every Array argument gives its elements, wherever it stands among the arguments; any other
    // value is one element.
    for (unsigned i = 0; ok && i < argc; ++i) {
        if (IsArrayInstance(argv[i])) {
            const SparseArray& source = static_cast<instance::Array*>(argv[i].GetObject())->GetStorage();
            ok = storage.AppendRange(source, 0, source.GetLength(), &meter);
        } else {
            ok = storage.Append(1, argv + i);
        }
    }
    if (!ok) ThrowNoMemory(vm);
}

void Shift(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
           const ScriptValue*)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    SparseArray& storage = array->GetStorage();
    if (storage.GetLength() == 0) return result.SetUndefined();
    result.Assign(storage.At(0));
    // Removing index 0 closes the gap; the length follows the old length, not the bounds.
    const uint64_t length = storage.GetLength();
    storage.RemoveRange(0, 1, nullptr);
    storage.Resize(length - 1);
}

void Slice(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
           const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    int32_t start = 0, end = 0xFFFFFF;
    if (argc >= 1 && !argv[0].ToInt32(start)) return;
    if (argc >= 2 && !argv[1].ToInt32(end)) return;
    instance::Array* made = MakeLike(vm, *array, result);
    if (!made) return;
    const int64_t length = int32_t(array->GetLength());
    int64_t s = start, e = end;
    if (s < 0) s = std::max<int64_t>(s + length, 0);
    if (e < 0) e += length;
    const int64_t upper = std::min(length, e);
    ScriptWorkMeter meter(vm);
    if (s < upper && !made->GetStorage().AppendRange(array->GetStorage(), uint64_t(s), uint64_t(upper - s), &meter))
        ThrowNoMemory(vm);
}

void Unshift(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
             const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    const uint64_t before = array->GetStorage().GetLength();
    if (!array->GetStorage().InsertMultipleAt(0, argc, argv)) return ThrowNoMemory(vm);
    if (!array->SettlePastLastIndex(before)) return ThrowLengthPastLimit(vm);
    result.SetUInt32(array->GetLength());
}

void Splice(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    const uint32_t length = array->GetLength();
    int32_t start = 0;
    if (argc >= 1) {
        if (!argv[0].ToInt32(start)) return;
        if (start < 0) start = int32_t(uint32_t(start) + length);
        start = std::max(start, 0);
    }
    uint32_t count = length - uint32_t(start);
    if (argc >= 2 && !argv[1].ToUInt32(count)) return;
    instance::Array* made = MakeLike(vm, *array, result);
    if (!made) return;
    SparseArray& storage = array->GetStorage();
    // Cut by the time limit while the removed elements are copied out, the receiver is unchanged.
    ScriptWorkMeter meter(vm);
    if (!storage.RemoveRange(uint64_t(start), count, &made->GetStorage(), &meter)) return ThrowNoMemory(vm);
    // The storage's bounds end at its last element: the holes after it keep the length.
    const uint64_t from = std::min<uint64_t>(uint64_t(start), length);
    storage.Resize(length - std::min<uint64_t>(count, length - from));
    if (argc >= 3) {
        const uint64_t pos = std::min<uint64_t>(uint64_t(start), storage.GetLength());
        if (!storage.InsertMultipleAt(pos, argc - 2, argv + 2)) return ThrowNoMemory(vm);
        if (!array->SettlePastLastIndex(length)) ThrowLengthPastLimit(vm);
    }
}

// One record per stored element: the element (kept alive whatever a compare function does to
// the array), its index, and its key.
struct SortRecord {
    ScriptValue Element;
    ScriptValue Key;
    double Number = 0;
    uint32_t Index = 0;
};

// Copies the stored elements out first; keys are computed afterwards, since a conversion may run
// script that changes the storage being walked.
struct CollectRecords : SparseArrayVisitor {
    ArrayData<SortRecord>* pRecords;
    bool Ok = true;
    void Visit(uint32_t index, ScriptValue* value) override
    {
        if (!Ok) return;
        SortRecord record;
        record.Element = *value;
        record.Index = index;
        Ok = pRecords->PushBack(record);
    }
};

constexpr uint64_t MaxSortFields = 65536;
constexpr int32_t SortCaseInsensitive = 1, SortDescending = 2, SortUnique = 4, SortIndexed = 8, SortNumeric = 16,
                  SortLocale = 0x400;

// A method read off an object (a closure over its method table) is a function too.
bool IsFunctionOrObject(const ScriptValue& value)
{
    const ScriptValue::Kind kind = value.GetKind();
    return value.IsObjectKind() || kind == ScriptValue::Kind_Thunk || kind == ScriptValue::Kind_ThunkClosure ||
           kind == ScriptValue::Kind_VTableClosure;
}

// The sortOn ordering over the named fields; fields an element lacks compare equal. Values are
// read and converted at every comparison; a read or conversion that raises ends the comparison
// with what was reached.
double CompareSortFields(ScriptVM& vm, const ASString* names, const uint32_t* options, size_t fields,
                         const ScriptValue& a, const ScriptValue& b)
{
    double r = 0;
    for (size_t i = 0; i < fields && r == 0; ++i) {
        const Multiname name(vm.GetPublicNamespace(), ScriptValue(names[i]));
        const ScriptPropertyRef refA = vm.FindProperty(a, name, ScriptObject::Find_Read);
        const ScriptPropertyRef refB = vm.FindProperty(b, name, ScriptObject::Find_Read);
        if (vm.IsExceptionPending()) return r;
        if (!refA.IsFound() || !refB.IsFound()) continue;
        ScriptValue first, second;
        if (!vm.GetPropertyValue(refA, first) || !vm.GetPropertyValue(refB, second)) return r;
        const uint32_t opt = options[i];
        if (opt & SortNumeric) {
            double x = 0, y = 0;
            if (!first.ToNumber(x) || !second.ToNumber(y)) return r;
            r = CompareSortNumbers(x, y);
        } else {
            ASString x(vm.GetStringManager()), y(vm.GetStringManager());
            if (!first.ToString(x) || !second.ToString(y)) return r;
            int cmp;
            if (opt & SortLocale) cmp = x.LocaleCompare(y.ToCStr(), y.GetSize(), !(opt & SortCaseInsensitive));
            else if (opt & SortCaseInsensitive) cmp = StrCompareNoCase(x.ToCStr(), y.ToCStr());
            else cmp = CompareBytes(x.ToCStr(), x.GetSize(), y.ToCStr(), y.GetSize());
            r = double(cmp);
        }
        if (opt & SortDescending) r = -r;
    }
    return r;
}

// Replaces the receiver's storage with the records' elements, or returns a new array of their
// indexes; holes keep the length.
void FinishSort(ScriptVM& vm, instance::Array& array, const ScriptValue& thisValue, const SortRecord* r,
                size_t count, bool indexed, ScriptValue& result)
{
    ScriptValue target;
    if (indexed) {
        target.PickObject(vm.MakeArray());
        if (target.IsNull()) return ThrowNoMemory(vm);
    }
    SparseArray sorted(vm.GetHeap());
    for (size_t i = 0; i < count; ++i) {
        ScriptValue index;
        index.SetUInt32(r[i].Index);
        if (!sorted.PushBack(indexed ? index : r[i].Element)) return ThrowNoMemory(vm);
    }
    const uint64_t length = array.GetStorage().GetLength();
    if (count < length && !sorted.Resize(length)) return ThrowNoMemory(vm);
    SparseArray& destination =
        indexed ? static_cast<instance::Array*>(target.GetObject())->GetStorage() : array.GetStorage();
    if (!(destination = sorted)) return ThrowNoMemory(vm);
    result.Assign(indexed ? target : thisValue);
}

void SortOn(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
            const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    result.SetNull();
    const ScriptValue receiver = thisValue;
    const ScriptValue names = argc >= 1 ? argv[0] : ScriptValue();
    const ScriptValue optionsValue = argc >= 2 ? argv[1] : ScriptValue::GetNull();
    // Field names: each element of an Array, or the one value.
    uint64_t fields = 1;
    const instance::Array* nameList = IsArrayInstance(names) ? static_cast<instance::Array*>(names.GetObject()) : nullptr;
    if (nameList) fields = nameList->GetLength();
    // Every comparison walks all fields: a list longer than this is refused, not allocated.
    if (fields > MaxSortFields) return ThrowNoMemory(vm);
    ArrayData<ScriptValue> texts(vm.GetHeap());
    if (!texts.Resize(fields)) return ThrowNoMemory(vm);
    for (uint64_t i = 0; i < fields; ++i) {
        ASString text(vm.GetStringManager());
        const ScriptValue source = nameList ? ScriptValue(nameList->At(i)) : names;
        if (!source.ToString(text)) return;
        texts[i].AssignString(text);
    }
    ArrayData<uint32_t> options(vm.GetHeap());
    if (!options.Resize(fields)) return ThrowNoMemory(vm);
    if (!optionsValue.IsUndefined() && !optionsValue.IsNull()) {
        if (IsArrayInstance(optionsValue)) {
            const auto* list = static_cast<instance::Array*>(optionsValue.GetObject());
            if (list->GetLength() == fields && fields != 0) {
                for (uint64_t i = 0; i < fields; ++i)
                    if (!ScriptValue(list->At(i)).ToUInt32(options[i])) return;
            }
        } else {
            uint32_t all = 0;
            if (!optionsValue.ToUInt32(all)) return;
            for (uint64_t i = 0; i < fields; ++i) options[i] = all;
        }
    }
    ArrayData<SortRecord> records(vm.GetHeap());
    CollectRecords collect;
    collect.pRecords = &records;
    array->GetStorage().ForEachInOrder(collect);
    if (!collect.Ok) return ThrowNoMemory(vm);
    const size_t count = records.GetSize();
    SortRecord* r = records.GetData();
    std::vector<ASString> fieldNames;
    fieldNames.reserve(fields);
    for (uint64_t i = 0; i < fields; ++i) fieldNames.emplace_back(texts[i].GetStringNode());
    auto compare = [&](const SortRecord& a, const SortRecord& b) {
        return CompareSortFields(vm, fieldNames.data(), options.GetData(), fields, a.Element, b.Element);
    };
    ScriptWorkMeter meter(vm);
    GuardedQuickSort(r, 0, count, [&](const SortRecord& a, const SortRecord& b) { return compare(a, b) < 0; },
                     SortRangeStop{meter});
    if (meter.HasStopped()) return;
    const uint32_t first = fields ? options[0] : 0;
    // A duplicate under UNIQUESORT answers 0, the array left as it was.
    if (first & SortUnique) {
        for (size_t i = 1; i < count; ++i)
            if (compare(r[i - 1], r[i]) == 0) return result.SetInt32(0);
    }
    FinishSort(vm, *array, thisValue, r, count, (first & SortIndexed) != 0, result);
}

void Sort(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    ScriptValue compare;
    int32_t options = 0;
    if (argc >= 1) {
        if (IsFunctionOrObject(argv[0])) compare = argv[0];
        else if (!argv[0].ToInt32(options)) return;
    }
    if (argc >= 2 && !argv[1].ToInt32(options)) return;
    const ScriptValue receiver = thisValue; // held while script runs
    const bool byFunction = !compare.IsUndefined() && !compare.IsNull();
    const bool numeric = !byFunction && (options & SortNumeric);

    ArrayData<SortRecord> records(vm.GetHeap());
    CollectRecords collect;
    collect.pRecords = &records;
    array->GetStorage().ForEachInOrder(collect);
    if (!collect.Ok) return ThrowNoMemory(vm);
    const size_t count = records.GetSize();
    SortRecord* r = records.GetData();
    ScriptWorkMeter meter(vm);
    // A key that cannot be made (a conversion raised) stops the sort with the array unchanged.
    if (!byFunction) {
        for (size_t i = 0; i < count; ++i) {
            if (meter.Step()) return;
            if (numeric) {
                if (!r[i].Element.ToNumber(r[i].Number)) return;
            } else {
                ASString text(vm.GetStringManager());
                if (!r[i].Element.ToString(text)) return;
                r[i].Key.AssignString(text);
            }
        }
    }
    SortStringFlags flags;
    flags.Descending = (options & SortDescending) != 0;
    flags.CaseInsensitive = (options & SortCaseInsensitive) != 0;
    flags.Locale = (options & SortLocale) != 0;
    auto compareStrings = [&](const SortRecord& a, const SortRecord& b) {
        return CompareSortStrings(flags, ASString(a.Key.GetStringNode()), ASString(b.Key.GetStringNode()));
    };
    bool equalNeighbours = false;
    if (byFunction) {
        // Each call of the function is asked about too: one range may hold every element.
        GuardedQuickSort(
            r, 0, count,
            [&](const SortRecord& a, const SortRecord& b) {
                if (meter.HasStopped() || meter.Step(CompareCallSteps)) return false;
                return MapCompareResult(vm, compare, a.Element, b.Element) < 0;
            },
            SortRangeStop{meter});
        if (meter.HasStopped()) return;
        for (size_t i = 1; i < count && !equalNeighbours; ++i)
            equalNeighbours = MapCompareResult(vm, compare, r[i - 1].Element, r[i].Element) == 0;
    } else if (numeric) {
        const bool descending = flags.Descending;
        GuardedQuickSort(
            r, 0, count,
            [descending](const SortRecord& a, const SortRecord& b) {
                return (descending ? CompareSortNumbers(b.Number, a.Number)
                                   : CompareSortNumbers(a.Number, b.Number)) < 0;
            },
            SortRangeStop{meter});
        for (size_t i = 1; i < count && !equalNeighbours; ++i) equalNeighbours = r[i - 1].Number == r[i].Number;
    } else {
        GuardedQuickSort(
            r, 0, count, [&](const SortRecord& a, const SortRecord& b) { return compareStrings(a, b) < 0; },
            SortRangeStop{meter});
        for (size_t i = 1; i < count && !equalNeighbours; ++i) equalNeighbours = compareStrings(r[i - 1], r[i]) == 0;
    }
    // Ended by the time limit: the array stays as it was.
    if (meter.HasStopped()) return;
    if ((options & SortUnique) && equalNeighbours) return result.SetInt32(0);

    FinishSort(vm, *array, thisValue, r, records.GetSize(), (options & SortIndexed) != 0, result);
}

void IndexOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
             const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    int32_t from = 0;
    if (argc >= 2 && !argv[1].ToInt32(from)) return;
    const uint32_t length = array->GetLength();
    // A negative start counts from the end, and from 0 when it reaches before the start.
    if (from < 0) from = int32_t(std::max<int64_t>(int64_t(from) + length, 0));
    result.SetInt32(-1);
    if (uint32_t(from) >= length) return;
    // Past the dense run only stored elements can equal a defined value: jump between them
    // rather than probing every hole of a huge sparse array.
    const SparseArray& storage = array->GetStorage();
    for (uint64_t i = uint32_t(from); i < array->GetLength(); ++i) {
        if (i >= storage.GetDenseSize() && !argv[0].IsUndefined()) {
            if (storage.GetSparseCount() == 0) return;
            i = storage.FindFirstSparse(std::max(i, storage.GetLow()), storage.GetHigh());
            if (i > storage.GetHigh() || i >= array->GetLength()) return;
        }
        if (ScriptValue::StrictEqual(array->At(i), argv[0])) return result.SetInt32(int32_t(i));
    }
}

void LastIndexOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                 unsigned argc, const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    int32_t from = 0x7FFFFFFF;
    if (argc >= 2 && !argv[1].ToInt32(from)) return;
    const uint32_t length = array->GetLength();
    if (from < 0) from = int32_t(std::max<int64_t>(int64_t(from) + length, 0));
    int64_t i = std::min<int64_t>(from, int64_t(length) - 1);
    const SparseArray& storage = array->GetStorage();
    for (; i >= 0; --i) {
        if (uint64_t(i) >= storage.GetDenseSize() && !argv[0].IsUndefined()) {
            const int64_t stored = storage.FindLastSparse(uint64_t(i));
            i = stored >= int64_t(storage.GetDenseSize()) ? stored : int64_t(storage.GetDenseSize()) - 1;
            if (i < 0) break;
        }
        if (ScriptValue::StrictEqual(array->At(uint64_t(i)), argv[0])) return result.SetInt32(int32_t(i));
    }
    result.SetInt32(-1);
}

enum class Walk { Every, Filter, ForEach, Map, Some };

// Every index below the live length is visited, holes as undefined, so new Array(3).map(f) has
// three answers. A huge sparse length is bounded by the time limit alone: the meter stops the
// loop whatever the callback is, even one that never enters the interpreter.
void CallbackWalk(Walk kind, ScriptVM& vm, const ScriptValue& thisValue, const ScriptValue& owner,
                  ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    instance::Array* made = nullptr;
    if (kind == Walk::Filter || kind == Walk::Map) {
        made = MakeLike(vm, *array, result);
        if (!made) return;
    }
    const bool answer = kind == Walk::Every;
    if (kind == Walk::Every || kind == Walk::Some) result.SetBool(false);
    const ScriptValue callback = argc >= 1 ? argv[0] : ScriptValue();
    if (callback.IsUndefined() || callback.IsNull()) return;
    // Both held: a callback may drop every other reference.
    const ScriptValue receiver = owner, walked = thisValue;
    const ScriptValue self = argc >= 2 && !argv[1].IsUndefined() && !argv[1].IsNull() ? argv[1] : callback;
    const bool callable = IsFunctionOrObject(callback);
    ScriptWorkMeter meter(vm);
    // The length is read again before each step: a callback may change it.
    for (uint64_t i = 0; i < array->GetLength(); ++i) {
        if (!callable) return;
        if (meter.Step()) return;
        ScriptValue args[3] = {array->At(i), ScriptValue(), receiver};
        args[1].SetUInt32(uint32_t(i));
        ScriptValue answered;
        vm.Execute(callback, self, answered, 3, args);
        if (vm.IsExceptionPending()) return;
        const bool isTrue = answered.GetKind() == ScriptValue::Kind_Boolean && answered.GetBool();
        const bool isFalse = answered.GetKind() == ScriptValue::Kind_Boolean && !answered.GetBool();
        switch (kind) {
        case Walk::Every:
            if (!isTrue) return;
            break;
        case Walk::Some:
            if (!isFalse) return result.SetBool(true);
            break;
        case Walk::Filter:
            if (isTrue && !made->Append(ScriptValue(array->At(i)))) return ThrowNoMemory(vm);
            break;
        case Walk::Map:
            if (!made->Append(answered)) return ThrowNoMemory(vm);
            break;
        case Walk::ForEach: break;
        }
    }
    if (kind == Walk::Every) result.SetBool(answer);
}

template <Walk kind>
void Callback(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
              const ScriptValue* argv)
{
    CallbackWalk(kind, vm, thisValue, thisValue, result, argc, argv);
}

// Array's prototype is a plain object holding the methods; as text it is the empty array
// scripts take it for.
bool IsArrayPrototype(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result)
{
    ScriptClass* arrayClass = vm.GetBuiltinClass(ScriptVM::Builtin::Array);
    if (!arrayClass || !thisValue.IsObjectKind() || !thisValue.GetObject() ||
        thisValue.GetObject() != arrayClass->GetPrototype())
        return false;
    result.AssignString(ASString(vm.GetStringManager().GetEmptyStringNode()));
    return true;
}

void PrototypeToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                       unsigned, const ScriptValue*)
{
    if (IsArrayPrototype(vm, thisValue, result)) return;
    if (instance::Array* array = ArrayThis(vm, thisValue)) JoinInto(vm, *array, ",", 1, result);
}

// Like toString, each element that is neither null nor undefined giving the result of its own
// toLocaleString; a call that raises ends the text there.
void PrototypeToLocaleString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                             unsigned, const ScriptValue*)
{
    if (IsArrayPrototype(vm, thisValue, result)) return;
    instance::Array* array = ArrayThis(vm, thisValue);
    if (!array) return;
    const ScriptValue receiver = thisValue;
    ASString method(vm.GetStringManager());
    ASStringNode* methodNode = vm.GetStringManager().CreateConstStringNode("toLocaleString");
    if (!methodNode) return ThrowNoMemory(vm);
    method.AssignNode(methodNode);
    const Multiname name(vm.GetPublicNamespace(), ScriptValue(method));
    JoinStored(vm, *array, ",", 1, result, [&](StringBuffer& buffer, const ScriptValue& element) {
        ScriptValue text;
        if (!vm.CallPropertyOfValue(element, name, text, 0, nullptr) || vm.IsExceptionPending()) return false;
        return text.AppendToStringBuffer(buffer);
    });
}

// ---- the prototype's methods, generic over array-like receivers ----
// Array.prototype's methods take any receiver, as the Player's do: an object's length and its
// indexed properties stand in for the storage. Such a receiver is copied into a plain Array, the
// method runs on the copy, and the methods that change their receiver write the copy back.

// A property of any value in the public namespace; false (nothing read) when absent or when a
// read raised.
bool ReadPublic(ScriptVM& vm, const ScriptValue& receiver, const ScriptValue& key, ScriptValue& out)
{
    const Multiname name(vm.GetPublicNamespace(), key);
    const ScriptPropertyRef ref = vm.FindProperty(receiver, name, ScriptObject::Find_Read);
    if (vm.IsExceptionPending()) return false;
    if (ref.IsFound()) return vm.GetPropertyValue(ref, out);
    // A vector's elements have no place a lookup could hand back: they answer to its own reads.
    ScriptObject* object = receiver.IsObjectKind() ? static_cast<ScriptObject*>(receiver.GetObject()) : nullptr;
    ScriptTraits* traits = object ? object->GetTraits() : nullptr;
    if (!traits || !(traits->GetFlags() & ScriptTraits::Flag_ArrayLike) || !object->HasProperty(name, false)) return false;
    return object->GetProperty(name, out) && !vm.IsExceptionPending();
}

ScriptValue LengthKey(ScriptVM& vm)
{
    ASString text(vm.GetStringManager());
    text.AssignNode(vm.GetStringManager().CreateConstStringNode("length"));
    return ScriptValue(text);
}

ScriptValue IndexKey(uint64_t index)
{
    ScriptValue key;
    key.SetUInt32(uint32_t(index));
    return key;
}

// The receiver's elements below uint(receiver.length), absent ones as holes, in a new Array put
// into copy; false with the VM's pending error.
bool CopyArrayLike(ScriptVM& vm, const ScriptValue& receiver, ScriptValue& copy, uint64_t& length)
{
    length = 0;
    copy.PickObject(vm.MakeArray());
    if (copy.IsNull()) {
        ThrowNoMemory(vm);
        return false;
    }
    auto* array = static_cast<instance::Array*>(copy.GetObject());
    if (receiver.IsUndefined() || receiver.IsNull()) return true;
    ScriptValue value;
    uint32_t count = 0;
    if (ReadPublic(vm, receiver, LengthKey(vm), value) && !value.ToUInt32(count)) return false;
    if (vm.IsExceptionPending()) return false;
    length = count;
    if (!array->Resize(length)) {
        ThrowNoMemory(vm);
        return false;
    }
    ScriptWorkMeter meter(vm);
    for (uint64_t i = 0; i < length; ++i) {
        if (meter.Step()) return false;
        ScriptValue element;
        if (ReadPublic(vm, receiver, IndexKey(i), element)) {
            if (!array->GetStorage().Set(i, element)) {
                ThrowNoMemory(vm);
                return false;
            }
        }
        if (vm.IsExceptionPending()) return false;
    }
    return true;
}

// The copy's elements back onto the receiver: stored ones set, the others below the old or new
// length deleted, then the new length.
void WriteBack(ScriptVM& vm, const ScriptValue& receiver, instance::Array& copy, uint64_t oldLength)
{
    const SparseArray& storage = copy.GetStorage();
    const uint64_t length = storage.GetLength();
    auto* object = receiver.IsObjectKind() ? static_cast<ScriptObject*>(receiver.GetObject()) : nullptr;
    ScriptWorkMeter meter(vm);
    for (uint64_t i = 0; i < std::max(length, oldLength); ++i) {
        if (meter.Step()) return;
        const Multiname name(vm.GetPublicNamespace(), IndexKey(i));
        if (i < length && storage.IsStored(i)) {
            if (!vm.SetPropertyOfValue(receiver, name, storage.At(i))) return;
        } else if (object && object->IsDynamic()) {
            object->DeleteProperty(name);
        }
        if (vm.IsExceptionPending()) return;
    }
    ScriptValue newLength;
    newLength.SetUInt32(uint32_t(length));
    vm.SetPropertyOfValue(receiver, Multiname(vm.GetPublicNamespace(), LengthKey(vm)), newLength);
}

template <MethodThunk typed, bool changesReceiver>
void Generic(const MethodThunkEntry& entry, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
             unsigned argc, const ScriptValue* argv)
{
    if (IsArrayInstance(thisValue)) return typed(entry, vm, thisValue, result, argc, argv);
    ScriptValue copy;
    uint64_t length = 0;
    if (!CopyArrayLike(vm, thisValue, copy, length)) return;
    typed(entry, vm, copy, result, argc, argv);
    if (vm.IsExceptionPending()) return;
    if (changesReceiver) WriteBack(vm, thisValue, *static_cast<instance::Array*>(copy.GetObject()), length);
    // reverse and sort answer their receiver
    if (result.IsObjectKind() && result.GetObject() == copy.GetObject()) result.Assign(thisValue);
}

// The callbacks are given the receiver itself as their third argument.
template <Walk kind>
void GenericCallback(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned argc, const ScriptValue* argv)
{
    if (IsArrayInstance(thisValue)) return CallbackWalk(kind, vm, thisValue, thisValue, result, argc, argv);
    ScriptValue copy;
    uint64_t length = 0;
    if (CopyArrayLike(vm, thisValue, copy, length)) CallbackWalk(kind, vm, copy, thisValue, result, argc, argv);
}

constexpr const char* Builtin = ScriptVM::BuiltinNamespaceUri;
constexpr uint32_t Any = MethodThunkEntry::AnyArgumentCount;

} // namespace

const MethodThunkEntry ArrayClass::InstanceMethods[ArrayClass::InstanceMethodCount] = {
    {LengthGet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {LengthSet, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Setter, 1, 1)},
    {Join, nullptr, "join", Builtin, MethodThunkEntry::Pack(0, 0, 0, 1)},
    {Pop, nullptr, "pop", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Push, nullptr, "push", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Reverse, nullptr, "reverse", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Concat, nullptr, "concat", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Shift, nullptr, "shift", Builtin, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Slice, nullptr, "slice", Builtin, MethodThunkEntry::Pack(0, 0, 0, 2)},
    {Unshift, nullptr, "unshift", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Splice, nullptr, "splice", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Sort, nullptr, "sort", Builtin, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {SortOn, nullptr, "sortOn", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {IndexOf, nullptr, "indexOf", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {LastIndexOf, nullptr, "lastIndexOf", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Callback<Walk::Every>, nullptr, "every", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Callback<Walk::Filter>, nullptr, "filter", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Callback<Walk::ForEach>, nullptr, "forEach", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Callback<Walk::Map>, nullptr, "map", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Callback<Walk::Some>, nullptr, "some", Builtin, MethodThunkEntry::Pack(0, 0, 1, 2)},
};

const MethodThunkEntry ArrayClass::PrototypeRows[ArrayClass::PrototypeRowCount] = {
    {PrototypeToLocaleString, nullptr, "toLocaleString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {PrototypeToString, nullptr, "toString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
};

const MethodThunkEntry ArrayClass::PrototypeMethods[ArrayClass::InstanceMethodCount - 2] = {
    {Generic<Join, false>, nullptr, "join", nullptr, MethodThunkEntry::Pack(0, 0, 0, 1)},
    {Generic<Pop, true>, nullptr, "pop", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Generic<Push, true>, nullptr, "push", nullptr, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Generic<Reverse, true>, nullptr, "reverse", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Generic<Concat, false>, nullptr, "concat", nullptr, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Generic<Shift, true>, nullptr, "shift", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {Generic<Slice, false>, nullptr, "slice", nullptr, MethodThunkEntry::Pack(0, 0, 0, 2)},
    {Generic<Unshift, true>, nullptr, "unshift", nullptr, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Generic<Splice, true>, nullptr, "splice", nullptr, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Generic<Sort, true>, nullptr, "sort", nullptr, MethodThunkEntry::Pack(0, 0, 0, Any)},
    {Generic<SortOn, true>, nullptr, "sortOn", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Generic<IndexOf, false>, nullptr, "indexOf", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {Generic<LastIndexOf, false>, nullptr, "lastIndexOf", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {GenericCallback<Walk::Every>, nullptr, "every", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {GenericCallback<Walk::Filter>, nullptr, "filter", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {GenericCallback<Walk::ForEach>, nullptr, "forEach", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {GenericCallback<Walk::Map>, nullptr, "map", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {GenericCallback<Walk::Some>, nullptr, "some", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
};

} // namespace Vantorium::Wqo
