// flash.display.Graphics: the script face of the drawing API. It turns its arguments into twips
// and path commands on its owner's drawing context. Both the owner and the drawing context are
// held through their weak proxies: a Graphics made by new, or one kept after its owner went away,
// draws nothing and answers nothing.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

namespace Vantorium {
class WeakPtrProxy;
}

namespace Vantorium::Wqo {

class DisplayObjectBase;
class DrawingContext;

namespace instance {

class Graphics : public Object {
public:
    Graphics(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    ~Graphics() override;

    // Draws into drawing on behalf of owner (null: a drawing of no display object, whose changes
    // reset nothing). False, and unbound, when a weak proxy could not be made.
    bool Bind(DisplayObjectBase* owner, DrawingContext* drawing);
    // The drawing context while it lives and, when bound with an owner, while the owner lives.
    DrawingContext* GetDrawing() const;
    // Clears the owner's cached state after a change of the drawing.
    void ResetOwner() const;

private:
    DisplayLink Owner;
    WeakPtrProxy* pDrawing = nullptr;
    bool HasOwner = false;
};

} // namespace instance

struct GraphicsClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.Graphics";
};

} // namespace Vantorium::Wqo
