// DisplayObject.filters: the row bodies DisplayObject's table binds. Setting an Array copies the
// render filter of each filter object the renderer can draw (blur, drop shadow, glow, bevel and
// colour matrix) into a new filter set of the display object, so later changes of the script
// objects reach it only when an Array is set again; reading gives new filter objects, each with a
// copy of one of the display object's render filters.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo::DisplayObjectFilters {

void FiltersGet(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                unsigned argc, const ScriptValue* argv);
void FiltersSet(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                unsigned argc, const ScriptValue* argv);

} // namespace Vantorium::Wqo::DisplayObjectFilters
