#include "ui/script/ScriptError.h"

#include "ui/kernel/MsgFormat.h"
#include "ui/kernel/String.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

ScriptError::ScriptError(int32_t number, ScriptVM& vm) : Number(number), Message(vm.GetStringManager())
{
    String text;
    {
        MsgFormat format(text);
        format.Parse("Error #{0}");
        format.AddArgument(number);
        format.Finish();
    }
    Message.AssignNode(vm.GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize()));
}

} // namespace Vantorium::Wqo
