// What GradientGlowFilter and GradientBevelFilter share: a render gradient filter of their kind,
// the blur family's properties over it, and the colors, alphas and ratios Arrays. The Arrays read
// back as they were written; the render filter draws the stops of their common length. A filter
// object made from a display object's filter (which no script wrote) reads its stops back.
#pragma once

#include "ui/render/image/GradientFilter.h"
#include "ui/script/classes/flash/filters/BlurFamily.h"

namespace Vantorium::Wqo::GradientFamily {

constexpr unsigned MaxStops = Render::GradientFilter::kMaxStops;

class Instance : public instance::BitmapFilter {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits, Render::FilterKind kind);
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    Render::GradientFilter* GetGradientFilter() const;

    enum List { Colors, Alphas, Ratios, ListCount };
    // The script's values of one list; false when an element's conversion raised.
    bool WriteList(List list, const ScriptValue& value);
    // A new Array of one list.
    bool ReadList(ScriptVM& vm, List list, ScriptValue& out) const;
    // Copies the lists of another object of the same kind.
    void CopyLists(const Instance& from);

private:
    // The stops of the lists' common length, into the render filter.
    void UpdateStops();

    bool Written = false;
    uint32_t Count[ListCount] = {};
    double Values[ListCount][MaxStops] = {};
};

template <Instance::List L> void ListGet(ORV_EVENT_THUNK_ARGS)
{
    if (const Instance* self = NativeThis<Instance>(vm, thisValue)) self->ReadList(vm, L, result);
}
template <Instance::List L> void ListSet(ORV_EVENT_THUNK_ARGS)
{
    if (Instance* self = NativeThis<Instance>(vm, thisValue)) self->WriteList(L, argc > 0 ? argv[0] : ScriptValue());
}
void Clone(ORV_EVENT_THUNK_ARGS);

// The members of both classes, in their order.
extern const MethodThunkEntry Methods[23];

} // namespace Vantorium::Wqo::GradientFamily
