// What the flash.system and flash.media classes share: the rows whose member the player does not
// carry out. Each writes "The method <Prefix><row name><Suffix>() is not implemented" to the VM's
// output as a warning and answers its type's neutral value.
#pragma once

#include "ui/script/classes/flash/events/EventSupport.h"

#include <cmath>

namespace Vantorium::Wqo {

enum class Neutral { None, False, Zero, NaN, EmptyText, Null };

void WriteNotImplemented(ScriptVM& vm, const char* prefix, const char* name, const char* suffix);
void SetNeutral(ScriptVM& vm, ScriptValue& result, Neutral value);

inline constexpr char NoAffix[] = "";
inline constexpr char GetSuffix[] = "Get";
inline constexpr char SetSuffix[] = "Set";

template <const char* Prefix, const char* Suffix, Neutral Result>
void NotImplementedRow(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue&, ScriptValue& result, unsigned,
                       const ScriptValue*)
{
    WriteNotImplemented(vm, Prefix, row.Name, Suffix);
    SetNeutral(vm, result, Result);
}

} // namespace Vantorium::Wqo
