// flash.display.Sprite: a container with a drawing surface, button-mode switches, a hit area and
// mouse dragging. A Sprite made by script makes its player sprite from the class's bound
// character, else the movie's built-in empty sprite; a sprite bound to Sprite (not MovieClip)
// keeps its timeline on the first frame.
#pragma once

#include "ui/script/classes/flash/display/DisplayObjectContainer.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

namespace Vantorium::Wqo {

class Sprite;
class ScriptSprite;

namespace instance {

class Sprite : public DisplayObjectContainer {
public:
    Sprite(ScriptCycleCollector* collector, ScriptTraits* traits) : DisplayObjectContainer(collector, traits) {}

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    DisplayObjectBase* CreateStageObject() override;
    void OnBound(bool player) override;
    Wqo::Sprite* GetSprite() const;
    ScriptSprite* GetSpritePeer() const;

    ScriptPtr<ScriptObject> Graphics;
};

} // namespace instance

struct SpriteClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.Sprite";
};

// The sprite's first-time set-up, once per peer: its first frame's display list and frame
// scripts run before the script constructor's body.
void PrepareSprite(Wqo::Sprite& sprite);

} // namespace Vantorium::Wqo
