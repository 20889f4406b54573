#include "ui/player/DisplayObject.h"

#include "ui/player/MovieImpl.h"

#include <cstdio>

namespace Vantorium::Wqo {

DisplayObject::DisplayObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id)
    : DisplayObjectBase(movie, defImpl, parent, id), Name(movie->GetStringManager().GetEmptyStringNode())
{
}

void DisplayObject::SetGeneratedName()
{
    char text[32];
    const int n = std::snprintf(text, sizeof(text), "instance%u", pMovie->NextInstanceNumber());
    Name.AssignNode(pMovie->GetStringManager().CreateStringNode(text, size_t(n)));
    SetStateFlag(DOState_Unnamed);
}

} // namespace Vantorium::Wqo
