// The host's way to make script values: an empty Array to fill element by element, and objects
// of named classes such as the data providers a host hands to its lists.
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/ScriptObject.h"

#include <vector>

namespace Vantorium::Wqo {

bool ScriptMovieRoot::CreateArray(ExternalValue& out)
{
    out.Release();
    if (!Init()) return false;
    ScriptPtr<ScriptObject> array;
    array.Pick(pVM->MakeArray());
    if (!array) return false;
    ToExternalValue(ScriptValue(array.Get()), out);
    return true;
}

bool ScriptMovieRoot::CreateObject(ExternalValue& out, const char* className, const ExternalValue* args,
                                   unsigned count)
{
    out.Release();
    if (!className || (count && !args) || !Init()) return false;
    std::vector<ScriptValue> argv(count);
    for (unsigned i = 0; i < count; ++i) FromExternalValue(args[i], argv[i]);
    ScriptValue made;
    pVM->ConstructByName(className, pVM->GetDefaultDomain(), made, count, argv.data(), false);
    if (pVM->IsExceptionPending()) {
        WritePending();
        pVM->ClearExceptionPending();
        return false;
    }
    if (!made.IsObjectKind() || !made.GetObject()) return false;
    ToExternalValue(made, out);
    return true;
}

} // namespace Vantorium::Wqo
