#include "ui/script/ScriptError.h"

#include "ui/kernel/MsgFormat.h"

namespace Vantorium::Wqo {

ScriptError::ScriptError(int32_t id) : Id(id)
{
    MsgFormat format(Message);
    format.Parse("Error #{0}");
    format.AddArgument(id);
    format.Finish();
}

} // namespace Vantorium::Wqo
