// Reading the one argument of a movie callback by the type the handler expects. A movie's script
// decides what it passes, so each reader checks the record's type: a number may come as an int or
// a Number, a position as a Number with no fraction to speak of, a check box's state as a Boolean
// or a number; anything else (texts, objects, NaN, a position outside the int range) cannot be
// read and the call is ignored.
#pragma once

#include "ui/script/ExternalValue.h"

#include <cmath>
#include <cstdint>

namespace Tessarin {

class Viewport;

// A callback's name and the viewport setting its one argument drives.
struct ViewportIntCall {
    const char* name;
    void (Viewport::*set)(int);
};
struct ViewportBoolCall {
    const char* name;
    void (Viewport::*set)(bool);
};

inline bool ReadNumberArgument(const Vantorium::Wqo::ExternalValue& v, double& out)
{
    using V = Vantorium::Wqo::ExternalValue;
    switch (v.GetCode()) {
    case V::Type_Boolean: out = v.GetBoolean() ? 1.0 : 0.0; return true;
    case V::Type_Int: out = double(v.GetInt()); return true;
    case V::Type_UInt: out = double(v.GetUInt()); return true;
    case V::Type_Number: out = v.GetNumber(); return std::isfinite(out);
    default: return false;
    }
}

inline bool ReadIntArgument(const Vantorium::Wqo::ExternalValue& v, int32_t& out)
{
    double number = 0.0;
    if (!ReadNumberArgument(v, number)) return false;
    number = std::trunc(number);
    if (number < -2147483648.0 || number > 2147483647.0) return false;
    out = int32_t(number);
    return true;
}

inline bool ReadBoolArgument(const Vantorium::Wqo::ExternalValue& v, bool& out)
{
    double number = 0.0;
    if (!ReadNumberArgument(v, number)) return false;
    out = number != 0.0;
    return true;
}

} // namespace Tessarin
