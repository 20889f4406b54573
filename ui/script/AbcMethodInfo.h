// AbcMethodInfo: a method signature of an ABC block: flags as stored, return and parameter types
// (multiname indexes), optional parameters' default values, parameter names, and the index of the
// method body that implements it (-1 until a body names the method). The method's own name is
// read and not kept.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcMethodInfo {
    enum : uint8_t {
        Flag_NeedArguments = 0x01,
        Flag_NeedRest = 0x04,
        Flag_HasOptional = 0x08,
        Flag_HasParamNames = 0x80,
    };
    // A default value: a pool index and the constant kind byte that says which pool.
    struct OptionalValue {
        int32_t Index = 0;
        uint32_t Kind = 0;
    };

    uint8_t Flags = 0;
    int32_t ReturnType = 0;
    int32_t BodyIndex = -1;
    ArrayData<int32_t> ParamTypes{nullptr, 338};
    ArrayData<OptionalValue> Optionals{nullptr, 338};
    ArrayData<int32_t> ParamNames{nullptr, 338};

    // The registers a frame of this method holds for a body declaring localCount: never fewer
    // than this, the parameters and the rest or arguments array, whatever the body declares
    // (compilers that drop an unused rest array leave it out of their count).
    uint64_t GetFrameRegisterCount(int32_t localCount) const
    {
        const uint64_t least = uint64_t(ParamTypes.GetSize()) + 1 + ((Flags & (Flag_NeedRest | Flag_NeedArguments)) ? 1 : 0);
        return localCount > 0 && uint64_t(localCount) > least ? uint64_t(localCount) : least;
    }
};

} // namespace Vantorium::Wqo
