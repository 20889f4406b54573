// DisplayObject: a display object with an instance name, interned in its movie's string pool.
// Timeline objects without a name in their tag get one made up by the player ("instanceN"),
// marked so that scripts can tell.
#pragma once

#include "ui/player/ASString.h"
#include "ui/player/DisplayObjectBase.h"

namespace Vantorium::Wqo {

class ASStringManager;

class DisplayObject : public DisplayObjectBase {
public:
    DisplayObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id);

    const ASString& GetName() const { return Name; }
    void SetName(const ASString& name)
    {
        Name = name;
        SetStateFlag(DOState_Unnamed, false);
    }
    // Gives the object "instanceN" with the movie's next instance number.
    void SetGeneratedName();

private:
    ASString Name;
};

} // namespace Vantorium::Wqo
