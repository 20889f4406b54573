#include "ui/player/TextFieldDef.h"

namespace Vantorium::Wqo {

void TextFieldDef::InitEmptyTextDef()
{
    Flags |= EmptyTextDef | AAReadability | UseDeviceFont | Selectable | ReadOnly;
    Color = 0xFF000000u;
    FontHeight = 240.0f; // 12 pixels
}

} // namespace Vantorium::Wqo
