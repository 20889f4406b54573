// flash.filters.ColorMatrixFilter: a 4 x 5 colour matrix, read and written by scripts as an Array
// of 20 Numbers, row by row (red, green, blue, alpha), each row's fifth number its additive term
// from 0 to 255. The render filter keeps the 4 x 4 part row by row and the four terms scaled to
// 0..1 after it.
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ColorMatrixFilterMembers {

constexpr uint32_t ScriptLength = 20;

// The render element that script position p (row p / 5, column p % 5) maps to.
constexpr uint32_t RenderIndex(uint32_t p) { return p % 5 < 4 ? 4 * (p / 5) + p % 5 : 16 + p / 5; }

// Writes an Array's elements into the filter in order. Elements past the twentieth are converted
// and otherwise ignored; as a hole converts to NaN with no effect, only stored ones are visited, so
// a sparse Array's huge length costs nothing. An element whose conversion raises ends the walk; the
// ones before it stay written.
void ApplyMatrix(Render::ColorMatrixFilter& filter, const instance::Array& array)
{
    const uint32_t length = array.GetLength();
    for (uint32_t p = 0; p < length && p < ScriptLength; ++p) {
        // A copy: the conversion may run script code that changes the Array.
        const ScriptValue element = array.At(p);
        double value = 0;
        if (!element.ToNumber(value)) return;
        filter.Matrix[RenderIndex(p)] = p % 5 < 4 ? float(value) : float(value) / 255.0f;
    }
    for (int64_t p = array.GetStorage().GetNextIndex(ScriptLength - 1); p >= 0 && uint64_t(p) < length;
         p = array.GetStorage().GetNextIndex(p)) {
        const ScriptValue element = array.At(uint64_t(p));
        double value = 0;
        if (!element.ToNumber(value)) return;
    }
}

instance::Array* ArrayOf(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
    return dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(value.GetObject()));
}

class Instance final : public instance::BitmapFilter {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : BitmapFilter(collector, traits)
    {
        AdoptFilter(new (collector->GetHeap()) Render::ColorMatrixFilter());
    }
    // ColorMatrixFilter(matrix): an Array is applied; anything else leaves the identity.
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Render::ColorMatrixFilter* filter = GetColorMatrixFilter();
        const instance::Array* array = argc > 0 ? ArrayOf(argv[0]) : nullptr;
        if (filter && array) ApplyMatrix(*filter, *array);
    }
};

Render::ColorMatrixFilter* FilterOf(ScriptVM& vm, const ScriptValue& thisValue)
{
    instance::BitmapFilter* object = NativeThis<instance::BitmapFilter>(vm, thisValue);
    return object ? object->GetColorMatrixFilter() : nullptr;
}

// A new Array each time: changing it does not change the filter.
bool ReadMatrix(ScriptVM& vm, const Render::ColorMatrixFilter& filter, ScriptValue& out)
{
    ScriptObject* made = vm.MakeArray();
    if (!made) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    out.PickObject(made);
    auto* array = static_cast<instance::Array*>(made);
    for (uint32_t p = 0; p < ScriptLength; ++p) {
        const double element = filter.Matrix[RenderIndex(p)];
        ScriptValue v;
        v.SetNumber(p % 5 < 4 ? element : element * 255.0);
        if (!array->Set(p, v)) {
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
    }
    return true;
}

void MatrixGet(ORV_EVENT_THUNK_ARGS)
{
    if (const Render::ColorMatrixFilter* filter = FilterOf(vm, thisValue)) ReadMatrix(vm, *filter, result);
}

// null changes nothing; a value that is no Array raises TypeError 1034, never read as one.
void MatrixSet(ORV_EVENT_THUNK_ARGS)
{
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined()) return;
    const instance::Array* array = ArrayOf(argv[0]);
    if (!array) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return;
    }
    if (Render::ColorMatrixFilter* filter = FilterOf(vm, thisValue)) ApplyMatrix(*filter, *array);
}

void Clone(ORV_EVENT_THUNK_ARGS)
{
    Render::ColorMatrixFilter* source = FilterOf(vm, thisValue);
    if (!source) return;
    auto* traits = dynamic_cast<ScriptNamedTraits*>(static_cast<ScriptObject*>(thisValue.GetObject())->GetTraits());
    ScriptValue made, matrix;
    if (traits) traits->MakeObject(made);
    auto* copy = made.IsObjectKind() && made.GetObject()
                     ? dynamic_cast<instance::BitmapFilter*>(static_cast<ScriptObject*>(made.GetObject()))
                     : nullptr;
    if (!copy || !copy->GetColorMatrixFilter()) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    if (!ReadMatrix(vm, *source, matrix)) return;
    ApplyMatrix(*copy->GetColorMatrixFilter(), *ArrayOf(matrix));
    result = made;
}

constexpr MethodThunkEntry Methods[] = {
    {MatrixGet, nullptr, "matrix", nullptr, RowGetter},
    {MatrixSet, nullptr, "matrix", nullptr, RowSetter},
    {Clone, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowMethod(0, 0)},
};

} // namespace ColorMatrixFilterMembers

const ClassTypeDesc ColorMatrixFilterClass::TypeDesc{FinalClass, "ColorMatrixFilter", "flash.filters",
                                                     &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ColorMatrixFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<ColorMatrixFilterClass::Registration, ColorMatrixFilterMembers::Instance,
                       ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(ColorMatrixFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    ColorMatrixFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
