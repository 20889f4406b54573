#include "ui/script/classes/flash/filters/BlurFamily.h"

#include "ui/render/image/BlurFilterImpl.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptOutputInterface.h"

#include <string_view>

#include <cmath>
#include <numbers>

namespace Vantorium::Wqo::BlurFamily {

namespace {

bool IsBoolean(Prop p) { return p == Prop::Inner || p == Prop::Knockout || p == Prop::HideObject; }

uint32_t ModeBit(Prop p)
{
    return p == Prop::Inner ? Mode_Inner : p == Prop::Knockout ? Mode_Knockout : Mode_HideObject;
}

// Offsets follow the stored angle and distance, in single precision.
void UpdateOffsets(Render::BlurFilterImpl& f)
{
    f.Params.OffsetX = std::cos(f.Angle) * f.Distance;
    f.Params.OffsetY = std::sin(f.Angle) * f.Distance;
}

// The alpha byte of value x 255 truncated toward zero: its low 8 bits. Values that no 64-bit
// integer holds (NaN, infinities, beyond 2^63) give 0 rather than an undefined conversion.
uint32_t AlphaByte(double value)
{
    const double scaled = value * 255.0;
    if (!(std::fabs(scaled) < 9223372036854775808.0)) return 0;
    return uint32_t(uint64_t(int64_t(scaled)) & 0xFF);
}

void WriteColor(uint32_t& word, double value) { word = (word & 0xFF000000u) | (uint32_t(value) & 0xFFFFFFu); }
void WriteAlpha(uint32_t& word, double value) { word = (word & 0xFFFFFFu) | (AlphaByte(value) << 24); }

// A bevel's render filter keeps its highlight as the first colour and its shadow as the second,
// as the filter renderer and the timeline's filters do; the other kinds have one colour.
template <typename F> auto& ColorWord(F& f)
{
    return f.Kind == Render::FilterKind_Bevel ? f.Params.Color2 : f.Params.Color;
}
template <typename F> auto& HighlightWord(F& f)
{
    return f.Kind == Render::FilterKind_Bevel ? f.Params.Color : f.Params.Color2;
}

void WriteQuality(Render::BlurFilterImpl& f, int32_t value)
{
    f.Params.Passes = uint32_t(value) < 15 ? uint32_t(value) : 15;
}

} // namespace

double Read(const Render::BlurFilterImpl& f, Prop prop)
{
    switch (prop) {
    case Prop::BlurX: return f.Params.BlurX * 0.05f;
    case Prop::BlurY: return f.Params.BlurY * 0.05f;
    case Prop::Quality:
    case Prop::QualityShort: return int32_t(f.Params.Passes);
    case Prop::Strength: return f.Params.Strength;
    case Prop::Distance: return f.Distance * 0.05f;
    case Prop::Angle: return double(f.Angle) * 180.0 / std::numbers::pi;
    case Prop::Color: return ColorWord(f) & 0xFFFFFFu;
    case Prop::Alpha: return (ColorWord(f) >> 24) / 255.0;
    case Prop::HighlightColor: return HighlightWord(f) & 0xFFFFFFu;
    case Prop::HighlightAlpha: return (HighlightWord(f) >> 24) / 255.0;
    case Prop::Inner:
    case Prop::Knockout:
    case Prop::HideObject: return (f.Params.Mode & ModeBit(prop)) ? 1 : 0;
    case Prop::BevelType: return (f.Params.Mode & Mode_Inner) ? 1 : 0;
    }
    return 0;
}

void Write(Render::BlurFilterImpl& f, Prop prop, double value)
{
    switch (prop) {
    case Prop::BlurX: f.Params.BlurX = float(value) * 20.0f; break;
    case Prop::BlurY: f.Params.BlurY = float(value) * 20.0f; break;
    case Prop::Quality: WriteQuality(f, int32_t(value)); break;
    case Prop::QualityShort: WriteQuality(f, int16_t(uint16_t(uint32_t(int32_t(value)) & 0xFFFF))); break;
    case Prop::Strength: f.Params.Strength = float(value); break;
    case Prop::Distance:
        f.Distance = float(value) * 20.0f;
        UpdateOffsets(f);
        break;
    case Prop::Angle:
        f.Angle = float(double(float(value)) * std::numbers::pi / 180.0);
        UpdateOffsets(f);
        break;
    case Prop::Color: WriteColor(ColorWord(f), value); break;
    case Prop::Alpha: WriteAlpha(ColorWord(f), value); break;
    case Prop::HighlightColor: WriteColor(HighlightWord(f), value); break;
    case Prop::HighlightAlpha: WriteAlpha(HighlightWord(f), value); break;
    case Prop::Inner:
    case Prop::Knockout:
    case Prop::HideObject:
    case Prop::BevelType: {
        const uint32_t bit = prop == Prop::BevelType ? Mode_Inner : ModeBit(prop);
        f.Params.Mode = value != 0 ? (f.Params.Mode | bit) : (f.Params.Mode & ~bit);
        break;
    }
    }
}

void WriteBevelType(ScriptVM& vm, Render::BlurFilterImpl& f, const ASString& type)
{
    const char* text = type.ToCStr();
    if (!text) return;
    const std::string_view t(text, type.GetSize());
    if (t == "inner")
        f.Params.Mode |= Mode_Inner;
    else if (t == "outer")
        f.Params.Mode &= ~uint32_t(Mode_Inner);
    else if (t == "full")
        vm.Output(ScriptOutputInterface::Kind_Warning,
                  "The method instance::BevelFilter::typeSet() - full is not implemented\n");
}

Render::BlurFilterImpl* FilterOf(ScriptVM& vm, const ScriptValue& thisValue)
{
    instance::BitmapFilter* object = NativeThis<instance::BitmapFilter>(vm, thisValue);
    return object ? object->GetBlurFilter() : nullptr;
}

void Construct(ScriptVM& vm, Render::BlurFilterImpl& filter, const Argument* list, size_t count, unsigned argc,
               const ScriptValue* argv)
{
    constexpr size_t MaxArguments = 12;
    double values[MaxArguments] = {};
    ASString type(vm.GetStringManager());
    type = "inner";
    if (count > MaxArguments) count = MaxArguments;
    for (size_t i = 0; i < count; ++i) {
        const Prop p = list[i].Property;
        values[i] = list[i].Default;
        if (i >= argc || IsBoolean(p)) continue;
        bool ok = true;
        if (p == Prop::BevelType) {
            ok = argv[i].ToString(type);
        } else if (p == Prop::Quality || p == Prop::QualityShort) {
            int32_t n = 0;
            ok = argv[i].ToInt32(n);
            values[i] = n;
        } else if (p == Prop::Color || p == Prop::HighlightColor) {
            uint32_t n = 0;
            ok = argv[i].ToUInt32(n);
            values[i] = n;
        } else {
            ok = argv[i].ToNumber(values[i]);
        }
        if (!ok || vm.IsExceptionPending()) return;
    }
    for (size_t i = 0; i < count && i < argc; ++i)
        if (IsBoolean(list[i].Property)) values[i] = argv[i].ToBoolean() ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
        if (list[i].Property == Prop::BevelType)
            WriteBevelType(vm, filter, type);
        else
            Write(filter, list[i].Property, values[i]);
    }
}

void Clone(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, const Argument* list, size_t count,
           uint32_t flags)
{
    instance::BitmapFilter* source = NativeThis<instance::BitmapFilter>(vm, thisValue);
    if (!source) return;
    auto* traits = dynamic_cast<ScriptNamedTraits*>(source->GetTraits());
    if (!traits) return;
    ScriptValue made;
    traits->MakeObject(made);
    auto* copy = made.IsObjectKind()
                     ? dynamic_cast<instance::BitmapFilter*>(static_cast<ScriptObject*>(made.GetObject()))
                     : nullptr;
    if (!copy) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    const Render::BlurFilterImpl* from = source->GetBlurFilter();
    Render::BlurFilterImpl* to = copy->GetBlurFilter();
    if (from && to) {
        for (size_t i = 0; i < count; ++i) {
            const Prop p = list[i].Property == Prop::QualityShort ? Prop::Quality : list[i].Property;
            Write(*to, p, Read(*from, p));
        }
        to->Params.Mode |= from->Params.Mode & flags;
    }
    result = made;
}

} // namespace Vantorium::Wqo::BlurFamily
