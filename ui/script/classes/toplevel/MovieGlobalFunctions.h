// The package functions that reach the movie through the VM's movie root: setInterval,
// setTimeout, clearInterval, clearTimeout and getTimer (flash.utils), navigateToURL (flash.net)
// and fscommand (flash.system). In a VM of no movie they do nothing (the timer makers answer 0).
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

void GlobalSetTimer(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                    unsigned argc, const ScriptValue* argv);
void GlobalClearTimer(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                      unsigned argc, const ScriptValue* argv);
void GlobalGetTimer(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                    unsigned argc, const ScriptValue* argv);
void GlobalNavigateToURL(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                         unsigned argc, const ScriptValue* argv);
void GlobalFSCommand(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                     unsigned argc, const ScriptValue* argv);

} // namespace Vantorium::Wqo
