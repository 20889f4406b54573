#include "ui/script/classes/flash/filters/DisplayObjectFilters.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/DisplayObjectBase.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/TextField.h"
#include "ui/render/image/FilterSet.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/display/DisplayObject.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

namespace Vantorium::Wqo::DisplayObjectFilters {

namespace {

// The script class of a render filter's kind; null for kinds scripts have no class for.
const char* ClassNameOf(Render::FilterKind kind)
{
    switch (kind) {
    case Render::FilterKind_Blur: return "flash.filters.BlurFilter";
    case Render::FilterKind_Shadow: return "flash.filters.DropShadowFilter";
    case Render::FilterKind_Glow: return "flash.filters.GlowFilter";
    case Render::FilterKind_Bevel: return "flash.filters.BevelFilter";
    case Render::FilterKind_ColorMatrix: return "flash.filters.ColorMatrixFilter";
    default: return nullptr;
    }
}

// A text field draws its filters with its glyphs: they are the field's own text filters.
TextField* FieldOf(DisplayObjectBase* d)
{
    return d->GetObjectType() == DisplayObjectBase::Type_TextField ? static_cast<TextField*>(d) : nullptr;
}

DisplayObjectBase* DisplayOf(ScriptVM& vm, const ScriptValue& thisValue)
{
    instance::DisplayObject* self = NativeThis<instance::DisplayObject>(vm, thisValue);
    return self ? self->GetDisplayObject() : nullptr;
}

void RaiseOutOfMemory(ScriptVM& vm)
{
    vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
}

} // namespace

void FiltersGet(ORV_EVENT_THUNK_ARGS)
{
    DisplayObjectBase* d = DisplayOf(vm, thisValue);
    if (!d) return;
    ScriptObject* made = vm.MakeArray();
    if (!made) return RaiseOutOfMemory(vm);
    result.PickObject(made);
    auto* array = static_cast<instance::Array*>(made);
    TextField* field = FieldOf(d);
    const Render::FilterSet* set = field ? field->GetFilters() : d->GetFilters();
    const size_t count = set ? set->GetFilterCount() : 0;
    for (size_t i = 0; i < count; ++i) {
        const Render::Filter* filter = set->GetFilter(i);
        const char* name = filter ? ClassNameOf(filter->Kind) : nullptr;
        ScriptValue element;
        element.SetNull();
        if (name) {
            ScriptPtr<ScriptObject> object;
            if (!vm.ConstructBuiltinObject(object, name, 0, nullptr)) {
                if (!vm.IsExceptionPending()) RaiseOutOfMemory(vm);
                return;
            }
            auto* script = dynamic_cast<instance::BitmapFilter*>(object.Get());
            Ptr<Render::Filter> copy = Ptr<Render::Filter>::Adopt(filter->Clone(vm.GetHeap()));
            if (!script || !copy) return RaiseOutOfMemory(vm);
            script->SetFilter(copy.Get());
            element = ScriptValue(object.Get());
        }
        if (!array->Set(i, element)) return RaiseOutOfMemory(vm);
    }
}

void FiltersSet(ORV_EVENT_THUNK_ARGS)
{
    const bool none = argc == 0 || argv[0].IsNull() || argv[0].IsUndefined();
    const instance::Array* array =
        none || !argv[0].IsObjectKind()
            ? nullptr
            : dynamic_cast<const instance::Array*>(static_cast<ScriptObject*>(argv[0].GetObject()));
    if (!none && !array) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return;
    }
    DisplayObjectBase* d = DisplayOf(vm, thisValue);
    if (!d) return;
    Ptr<Render::FilterSet> set = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
    if (!set) return RaiseOutOfMemory(vm);
    set->SetCacheAsBitmap(d->GetCacheAsBitmap());
    // Only stored elements are visited, so a sparse Array's length costs nothing.
    const SparseArray* elements = array ? &array->GetStorage() : nullptr;
    for (int64_t i = elements ? elements->GetNextIndex(-1) : -1; i >= 0; i = elements->GetNextIndex(i)) {
        const ScriptValue& element = elements->At(uint64_t(i));
        if (!element.IsObjectKind() || !element.GetObject()) continue;
        const auto* script =
            dynamic_cast<const instance::BitmapFilter*>(static_cast<ScriptObject*>(element.GetObject()));
        const Render::Filter* filter = script ? script->GetFilter() : nullptr;
        if (!filter || !ClassNameOf(filter->Kind)) continue;
        // The display object and the render tree may outlive the script heap: their copies come
        // from the global heap, as the set does.
        Ptr<Render::Filter> copy = Ptr<Render::Filter>::Adopt(filter->Clone(GlobalHeap));
        if (!copy || !set->AddFilter(copy.Get())) return RaiseOutOfMemory(vm);
    }
    // Said once per set, as the timeline says it of a list it reads.
    const size_t drawn = set->GetDrawnFilterCount();
    if (drawn < set->GetFilterCount() && vm.GetMovieRoot()) {
        const MovieDefImpl* def = d->GetResourceMovieDef();
        vm.GetMovieRoot()->LogError("A filter list a script set in file %s costs more than %u passes; its last %zu "
                                    "filters are not drawn",
                                    def ? def->GetFileURL() : "", Render::kMaxFilterSetPasses,
                                    set->GetFilterCount() - drawn);
    }
    if (TextField* field = FieldOf(d)) field->SetFilters(set.Get());
    else d->SetFilters(set.Get());
}

} // namespace Vantorium::Wqo::DisplayObjectFilters
