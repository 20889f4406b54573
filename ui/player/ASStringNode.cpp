#include "ui/player/ASStringNode.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASStringManager.h"

namespace Vantorium::Wqo {

void ASStringNode::ReleaseNode()
{
    // The built-in nodes belong to the manager; an unbalanced release must not free them.
    if (Flags & Flag_Builtin) return;
    if (Flags & Flag_Pending) return pManager->FreePending(this);
    pManager->Forget(this);
}

uint32_t ASStringNode::GetLength()
{
    if (!(Flags & Flag_LengthKnown)) {
        Length = uint32_t(UTF8Util::GetLength(pData, intptr_t(Size)));
        Flags |= Flag_LengthKnown;
        if (Length == Size) Flags |= Flag_Ascii;
    }
    return Length;
}

} // namespace Vantorium::Wqo
