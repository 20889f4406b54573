#include "ui/script/classes/Array.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

#include <algorithm>
#include <string>

namespace Vantorium::Wqo::instance {

Array::Array(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), Elements(collector->GetVM() ? collector->GetVM()->GetHeap() : nullptr)
{
}

void Array::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    struct Children : SparseArrayVisitor {
        ScriptCycleCollector* pCollector;
        Visitor pVisitor;
        void Visit(uint32_t, ScriptValue* value) override { VisitValue(pCollector, pVisitor, *value); }
    } children;
    children.pCollector = collector;
    children.pVisitor = visitor;
    Elements.ForEach(children);
}

bool Array::GetProperty(const Multiname& name, ScriptValue& out)
{
    uint32_t index;
    if (!name.GetElementIndex(index)) return Object::GetProperty(name, out);
    if (Elements.IsStored(index)) {
        out.Assign(Elements.At(index));
        return true;
    }
    // A hole reads through the prototypes (Array.prototype[i]), else undefined.
    if (!Object::GetProperty(name, out)) out.SetUndefined();
    return true;
}

bool Array::SetProperty(const Multiname& name, const ScriptValue& value)
{
    uint32_t index;
    if (!name.GetElementIndex(index)) return Object::SetProperty(name, value);
    if (Elements.Set(index, value)) return true;
    if (ScriptVM* vm = GetCollector()->GetVM())
        vm->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *vm), ScriptVM::ErrorClass::MemoryError);
    return false;
}

bool Array::SettlePastLastIndex(uint64_t lengthBefore)
{
    constexpr uint64_t FirstNonIndex = 0xFFFFFFFF;
    const uint64_t end = Elements.GetLength();
    if (end <= FirstNonIndex) return true;
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm) return false;
    // Each position past the limit was written by the operation: the positions are as many as the
    // values it added, so this walk costs no more than the operation did.
    for (uint64_t position = FirstNonIndex; position < end && !vm->IsExceptionPending(); ++position) {
        ASString text(vm->GetStringManager());
        text = std::to_string(position).c_str();
        const Multiname name(vm->GetPublicNamespace(), ScriptValue(text));
        if (Elements.IsStored(position)) {
            const ScriptValue value = Elements.At(position); // held: the store may grow the table
            SetProperty(name, value);
        } else {
            DeleteProperty(name);
        }
    }
    const int64_t lastSparse = Elements.FindLastSparse(FirstNonIndex - 1);
    const uint64_t stored = std::max<uint64_t>(Elements.GetDenseSize(), uint64_t(lastSparse + 1));
    if (!Elements.Resize(std::max(lengthBefore, stored)) && !vm->IsExceptionPending())
        vm->ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, *vm), ScriptVM::ErrorClass::MemoryError);
    return false;
}

bool Array::HasProperty(const Multiname& name, bool checkPrototypes)
{
    // The names that read and write elements are the ones tested: a Number name such as -0 or a
    // typed loop counter, and a uint above 2^31 - 1, name elements here as they do there.
    uint32_t index;
    if (!name.GetElementIndex(index)) return Object::HasProperty(name, checkPrototypes);
    // A hole is not an own property; its name may still be found on a prototype.
    return Elements.IsStored(index) || (checkPrototypes && Object::HasProperty(name, true));
}

bool Array::DeleteProperty(const Multiname& name)
{
    uint32_t index;
    if (!name.GetElementIndex(index)) return Object::DeleteProperty(name);
    if (index >= Elements.GetLength()) return true; // nothing there: deleted, as in the language
    return Elements.DeleteAt(index, true);
}

// Positions 1 .. length name the elements (a hole is skipped); later positions continue with the
// dynamic properties, offset by the length. An array longer than 2^31 would leave its dynamic
// properties no room below 2^32: there the elements past 2^31 - 1 take positions by their rank
// from FarFirst, and the dynamic properties follow DynamicBase. A position past 32 bits would
// wrap to an earlier one and the walk would never end: the walk ends there instead.
namespace {
constexpr uint64_t LastPosition = 0xFFFFFFFF;
constexpr uint64_t FarStart = 0x80000000; // the first index walked by rank
constexpr uint32_t FarFirst = 0x80000001;
constexpr uint32_t DynamicBase = 0xC0000000;

bool IsLong(uint64_t length) { return length > FarStart; }

// The element index a position names, or -1 with dynamic set to the dynamic property's slot
// (0 for none, or for an element walked by rank).
int64_t ElementAt(uint64_t length, uint32_t index, uint32_t& dynamic)
{
    dynamic = 0;
    if (!IsLong(length)) {
        if (index <= length) return int64_t(index) - 1;
        dynamic = uint32_t(index - length);
        return -1;
    }
    if (index < FarFirst) return int64_t(index) - 1;
    if (index > DynamicBase) dynamic = index - DynamicBase;
    return -1;
}
} // namespace

int64_t Array::FarIndexAt(uint32_t position)
{
    if (position == FarPosition && FarPosition != 0) return int64_t(FarIndex);
    // Another walk of this array moved the remembered step: count the ranks again.
    int64_t index = Elements.GetNextIndex(int64_t(FarStart) - 1);
    for (uint32_t rank = FarFirst; index >= 0 && rank < position; ++rank) index = Elements.GetNextIndex(index);
    if (index < 0) return -1;
    FarPosition = position;
    FarIndex = uint64_t(index);
    return index;
}

uint32_t Array::GetNextPropertyIndex(uint32_t index)
{
    const uint64_t length = Elements.GetLength();
    if (!IsLong(length)) {
        if (index <= length) {
            const int64_t next = Elements.GetNextIndex(int64_t(index) - 1);
            if (next >= 0) return uint64_t(next) < LastPosition ? uint32_t(next + 1) : 0;
        }
        const uint32_t dynamic = Object::GetNextPropertyIndex(index > length ? uint32_t(index - length) : 0);
        return dynamic == 0 || dynamic + length > LastPosition ? 0 : uint32_t(dynamic + length);
    }
    if (index < DynamicBase) {
        const int64_t previous = index < FarFirst ? int64_t(index) - 1 : FarIndexAt(index);
        const int64_t next = previous < 0 && index >= FarFirst ? -1 : Elements.GetNextIndex(previous);
        if (next >= 0 && uint64_t(next) < FarStart) return uint32_t(next + 1);
        const uint32_t position = index < FarFirst ? FarFirst : index + 1;
        if (next >= 0 && uint64_t(next) < LastPosition && position < DynamicBase) {
            FarPosition = position;
            FarIndex = uint64_t(next);
            return position;
        }
    }
    const uint32_t dynamic = Object::GetNextPropertyIndex(index > DynamicBase ? index - DynamicBase : 0);
    return dynamic == 0 || dynamic > LastPosition - DynamicBase ? 0 : DynamicBase + dynamic;
}

void Array::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    uint32_t dynamic = 0;
    int64_t element = ElementAt(Elements.GetLength(), index, dynamic);
    if (element < 0 && dynamic == 0 && index >= FarFirst && index < DynamicBase) element = FarIndexAt(index);
    if (element >= 0) out.SetUInt32(uint32_t(element));
    else if (dynamic) Object::GetNextPropertyName(out, dynamic);
    else out.SetUndefined();
}

void Array::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    uint32_t dynamic = 0;
    int64_t element = ElementAt(Elements.GetLength(), index, dynamic);
    if (element < 0 && dynamic == 0 && index >= FarFirst && index < DynamicBase) element = FarIndexAt(index);
    if (element >= 0) out.Assign(Elements.At(uint64_t(element)));
    else if (dynamic) Object::GetNextPropertyValue(out, dynamic);
    else out.SetUndefined();
}

} // namespace Vantorium::Wqo::instance
