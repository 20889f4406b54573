// The methods of the primitive string class: positions count characters (code points) of the
// UTF-8 text. The class object (StringClass) lists these rows; its prototype carries the instance
// methods as plain thunks, so they convert any this to text.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

#include <cstddef>
#include <string_view>

namespace Vantorium::Wqo {

class ScriptObject;
class ScriptVM;
class ScriptWorkMeter;

extern const MethodThunkEntry StringInstanceMethods[];
extern const size_t StringInstanceMethodCount;
extern const MethodThunkEntry StringClassMethods[2];
// Puts the instance methods (all but the length getter) and the prototype's own toString and
// valueOf on String's prototype.
void AddStringPrototypeMembers(ScriptVM& vm, ScriptObject& prototype);
// The first byte offset from `from` on where needle's bytes stand in hay (npos when none), found a
// window at a time with the meter asked between windows, as one offset may compare the whole
// needle; npos with the meter stopped when the time limit ended the search. needle is not empty.
size_t FindTextBytes(ScriptWorkMeter& meter, std::string_view hay, std::string_view needle, size_t from);

} // namespace Vantorium::Wqo
