#include "ui/script/classes/flash/filters/GradientFamily.h"

#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/classes/Array.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Vantorium::Wqo::GradientFamily {

namespace {

using namespace BlurFamily;

// The constructor's arguments: distance, angle, colors, alphas, ratios, blurX, blurY, strength,
// quality, type, knockout.
constexpr Argument Arguments[] = {
    {Prop::Distance, 4}, {Prop::Angle, 45}, {Prop::Stops, 0},   {Prop::Stops, 0},     {Prop::Stops, 0},     {Prop::BlurX, 4},
    {Prop::BlurY, 4},    {Prop::Strength, 1}, {Prop::Quality, 1}, {Prop::BevelType, 0}, {Prop::Knockout, 0},
};
constexpr unsigned FirstList = 2;

const instance::Array* ArrayOf(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
    return dynamic_cast<const instance::Array*>(static_cast<ScriptObject*>(value.GetObject()));
}

// A list's element as the filter keeps it: colours without alpha, alphas within 0..1, ratios
// within 0..255.
double Kept(Instance::List list, double v)
{
    if (std::isnan(v)) return 0;
    switch (list) {
    case Instance::Colors: return double(uint32_t(int64_t(std::clamp(v, -4294967296.0, 4294967296.0))) & 0xFFFFFFu);
    case Instance::Alphas: return std::clamp(v, 0.0, 1.0);
    default: return std::clamp(v, 0.0, 255.0);
    }
}

} // namespace

Instance::Instance(ScriptCycleCollector* collector, ScriptTraits* traits, Render::FilterKind kind)
    : BitmapFilter(collector, traits)
{
    Render::BlurFilterParams params;
    params.Mode = kind | Render::BlurMode_Inner;
    params.BlurX = params.BlurY = 80;
    AdoptFilter(new (collector->GetHeap()) Render::GradientFilter(kind, params, 0.7853982f, 4));
}

void Instance::InitInstance(unsigned argc, const ScriptValue* argv)
{
    Render::GradientFilter* f = GetGradientFilter();
    if (!f) return;
    ScriptVM& vm = *GetCollector()->GetVM();
    BlurFamily::Construct(vm, *f, Arguments, std::size(Arguments), argc, argv);
    for (unsigned i = FirstList; i < FirstList + ListCount && i < argc && !vm.IsExceptionPending(); ++i)
        WriteList(List(i - FirstList), argv[i]);
}

Render::GradientFilter* Instance::GetGradientFilter() const
{
    Render::Filter* f = GetFilter();
    return f && (f->Kind == Render::FilterKind_GradientGlow || f->Kind == Render::FilterKind_GradientBevel)
               ? static_cast<Render::GradientFilter*>(f)
               : nullptr;
}

bool Instance::WriteList(List list, const ScriptValue& value)
{
    // Before the first write the lists are the render filter's stops (a copy of a display
    // object's filter has no lists of its own).
    if (!Written) {
        if (const Render::GradientFilter* f = GetGradientFilter()) {
            const Render::GradientRecord* stops = f->GetStops();
            for (unsigned l = 0; l < ListCount; ++l) Count[l] = f->GetStopCount();
            for (unsigned i = 0; i < f->GetStopCount(); ++i) {
                Values[Colors][i] = stops[i].GetARGB() & 0xFFFFFFu;
                Values[Alphas][i] = stops[i].Color[3] / 255.0;
                Values[Ratios][i] = stops[i].Ratio;
            }
        }
        Written = true;
    }
    const instance::Array* array = ArrayOf(value);
    const uint32_t length = array ? std::min(array->GetLength(), MaxStops) : 0;
    double values[MaxStops];
    for (uint32_t i = 0; i < length; ++i) {
        double v = 0;
        if (!array->At(i).ToNumber(v)) return false;
        values[i] = Kept(list, v);
    }
    std::copy(values, values + length, Values[list]);
    Count[list] = length;
    UpdateStops();
    return true;
}

bool Instance::ReadList(ScriptVM& vm, List list, ScriptValue& out) const
{
    ScriptObject* made = vm.MakeArray();
    if (!made) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    out.PickObject(made);
    auto* array = static_cast<instance::Array*>(made);
    const Render::GradientFilter* f = GetGradientFilter();
    const uint32_t count = Written ? Count[list] : f ? f->GetStopCount() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        ScriptValue v;
        if (Written) {
            if (list == Colors) v.SetUInt32(uint32_t(Values[list][i]));
            else v.SetNumber(Values[list][i]);
        } else {
            const Render::GradientRecord& s = f->GetStops()[i];
            if (list == Colors) v.SetUInt32(s.GetARGB() & 0xFFFFFFu);
            else v.SetNumber(list == Alphas ? s.Color[3] / 255.0 : double(s.Ratio));
        }
        if (!array->Set(i, v)) {
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
    }
    return true;
}

void Instance::CopyLists(const Instance& from)
{
    Written = from.Written;
    std::copy(&from.Count[0], &from.Count[0] + ListCount, Count);
    for (unsigned l = 0; l < ListCount; ++l) std::copy(from.Values[l], from.Values[l] + MaxStops, Values[l]);
    if (Render::GradientFilter* to = GetGradientFilter())
        if (const Render::GradientFilter* source = from.GetGradientFilter())
            to->SetStops(source->GetStops(), source->GetStopCount());
}

void Instance::UpdateStops()
{
    Render::GradientFilter* f = GetGradientFilter();
    if (!f) return;
    const uint32_t count = std::min({Count[Colors], Count[Alphas], Count[Ratios]});
    Render::GradientRecord stops[MaxStops];
    for (uint32_t i = 0; i < count; ++i) {
        stops[i].SetARGB(uint32_t(Values[Colors][i]) | uint32_t(std::lround(Values[Alphas][i] * 255)) << 24);
        stops[i].Ratio = uint8_t(Values[Ratios][i]);
    }
    f->SetStops(stops, count);
}

void Clone(ORV_EVENT_THUNK_ARGS)
{
    BlurFamily::Clone(vm, thisValue, result, Arguments, std::size(Arguments), Mode_Knockout);
    const Instance* source = NativeThis<Instance>(vm, thisValue);
    Instance* copy = result.IsObjectKind() && result.GetObject()
                         ? dynamic_cast<Instance*>(static_cast<ScriptObject*>(result.GetObject()))
                         : nullptr;
    if (source && copy) copy->CopyLists(*source);
}

const MethodThunkEntry Methods[23] = {
    {ListGet<Instance::Alphas>, nullptr, "alphas", nullptr, RowGetter},
    {ListSet<Instance::Alphas>, nullptr, "alphas", nullptr, RowSetter},
    {Get<Prop::Angle>, nullptr, "angle", nullptr, RowGetter},
    {Set<Prop::Angle>, nullptr, "angle", nullptr, RowSetter},
    {Get<Prop::BlurX>, nullptr, "blurX", nullptr, RowGetter},
    {Set<Prop::BlurX>, nullptr, "blurX", nullptr, RowSetter},
    {Get<Prop::BlurY>, nullptr, "blurY", nullptr, RowGetter},
    {Set<Prop::BlurY>, nullptr, "blurY", nullptr, RowSetter},
    {ListGet<Instance::Colors>, nullptr, "colors", nullptr, RowGetter},
    {ListSet<Instance::Colors>, nullptr, "colors", nullptr, RowSetter},
    {Get<Prop::Distance>, nullptr, "distance", nullptr, RowGetter},
    {Set<Prop::Distance>, nullptr, "distance", nullptr, RowSetter},
    {Get<Prop::Knockout>, nullptr, "knockout", nullptr, RowGetter},
    {Set<Prop::Knockout>, nullptr, "knockout", nullptr, RowSetter},
    {Get<Prop::Quality>, nullptr, "quality", nullptr, RowGetter},
    {Set<Prop::Quality>, nullptr, "quality", nullptr, RowSetter},
    {ListGet<Instance::Ratios>, nullptr, "ratios", nullptr, RowGetter},
    {ListSet<Instance::Ratios>, nullptr, "ratios", nullptr, RowSetter},
    {Get<Prop::Strength>, nullptr, "strength", nullptr, RowGetter},
    {Set<Prop::Strength>, nullptr, "strength", nullptr, RowSetter},
    {TypeGet, nullptr, "type", nullptr, RowGetter},
    {TypeSet, nullptr, "type", nullptr, RowSetter},
    {Clone, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowClone},
};

} // namespace Vantorium::Wqo::GradientFamily
