// ScriptOutputInterface: where the VM writes text for the movie (the movie root maps the kinds to
// its log): 0 trace output, 1 errors, 2 warnings, 3 the fourth kind.
#pragma once

#include <string_view>

namespace Vantorium::Wqo {

class ScriptOutputInterface {
public:
    enum Kind : int { Kind_Trace = 0, Kind_Error = 1, Kind_Warning = 2, Kind_Other = 3 };

    virtual ~ScriptOutputInterface() = default;
    // The text is counted: a script string may hold NUL characters.
    virtual void Output(Kind kind, std::string_view text) = 0;
};

} // namespace Vantorium::Wqo
