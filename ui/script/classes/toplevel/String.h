// The methods of the primitive string class: positions count characters (code points) of the
// UTF-8 text. The class object (StringClass) lists these rows; its prototype carries the instance
// methods as plain thunks, so they convert any this to text.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

#include <cstddef>

namespace Vantorium::Wqo {

class ScriptObject;
class ScriptVM;

extern const MethodThunkEntry StringInstanceMethods[];
extern const size_t StringInstanceMethodCount;
extern const MethodThunkEntry StringClassMethods[2];
// Puts the instance methods (all but the length getter) and the prototype's own toString and
// valueOf on String's prototype.
void AddStringPrototypeMembers(ScriptVM& vm, ScriptObject& prototype);

} // namespace Vantorium::Wqo
