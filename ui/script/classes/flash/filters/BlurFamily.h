// What the four filters of the blur family (blur, drop shadow, glow, bevel) share: their
// properties as one table of conversions between the script's units (pixels, degrees, alpha from
// 0 to 1) and the render filter's (twips, radians, alpha byte), the accessor thunks over it, the
// script constructors' argument lists and the copy that clone makes through the same arithmetic.
#pragma once

#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {
class BlurFilterImpl;
}

namespace Vantorium::Wqo::BlurFamily {

enum class Prop {
    BlurX,
    BlurY,
    Quality,
    QualityShort, // BlurFilter's constructor: the low 16 bits of the int, sign-extended
    Strength,
    Distance,
    Angle,
    Color,
    Alpha,
    HighlightColor,
    HighlightAlpha,
    Inner,
    Knockout,
    HideObject,
    BevelType, // a String; only the constructor's list names it
};

enum : uint32_t { Mode_Knockout = 0x10, Mode_Inner = 0x20, Mode_HideObject = 0x40 };

// The property as its getter answers it, and written as its setter stores it (Booleans as 0/1).
double Read(const Render::BlurFilterImpl& filter, Prop prop);
void Write(Render::BlurFilterImpl& filter, Prop prop, double value);
// The bevel's type text: "inner" sets the inner bit, "outer" clears it, "full" writes its
// warning, anything else does nothing.
void WriteBevelType(ScriptVM& vm, Render::BlurFilterImpl& filter, const ASString& type);

// The render filter of a member's receiver; null (TypeError 1034 raised for a this that is no
// filter) when there is none.
Render::BlurFilterImpl* FilterOf(ScriptVM& vm, const ScriptValue& thisValue);

template <Prop P>
void Get(ORV_EVENT_THUNK_ARGS)
{
    const Render::BlurFilterImpl* f = FilterOf(vm, thisValue);
    if (!f) return;
    const double v = Read(*f, P);
    if constexpr (P == Prop::Quality)
        result.SetInt32(int32_t(v));
    else if constexpr (P == Prop::Color || P == Prop::HighlightColor)
        result.SetUInt32(uint32_t(v));
    else if constexpr (P == Prop::Inner || P == Prop::Knockout || P == Prop::HideObject)
        result.SetBool(v != 0);
    else
        result.SetNumber(v);
}

template <Prop P>
void Set(ORV_EVENT_THUNK_ARGS)
{
    double v = 0;
    if constexpr (P == Prop::Quality || P == Prop::QualityShort) {
        int32_t n = 0;
        if (argc > 0 && !argv[0].ToInt32(n)) return;
        v = n;
    } else if constexpr (P == Prop::Color || P == Prop::HighlightColor) {
        uint32_t n = 0;
        if (argc > 0 && !argv[0].ToUInt32(n)) return;
        v = n;
    } else if constexpr (P == Prop::Inner || P == Prop::Knockout || P == Prop::HideObject) {
        v = argc > 0 && argv[0].ToBoolean() ? 1 : 0;
    } else {
        if (argc > 0 && !argv[0].ToNumber(v)) return;
    }
    if (Render::BlurFilterImpl* f = FilterOf(vm, thisValue)) Write(*f, P, v);
}

// One script constructor argument: its property and its default.
struct Argument {
    Prop Property;
    double Default;
};

// Converts the given arguments (the rest take their defaults), Numbers, ints, uints and the
// bevel's String in order first, then the Booleans, and applies them in list order. A conversion
// that raises leaves the render filter as the native constructor made it.
void Construct(ScriptVM& vm, Render::BlurFilterImpl& filter, const Argument* list, size_t count, unsigned argc,
               const ScriptValue* argv);

// clone: a new object of the source's class with its native constructor only, then every
// property of list read from the source and written to the copy, in list order, then the mode bits
// of flags the source has set.
void Clone(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, const Argument* list, size_t count,
           uint32_t flags);

inline constexpr uint64_t RowClone = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, 0);

} // namespace Vantorium::Wqo::BlurFamily
