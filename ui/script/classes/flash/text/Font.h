// flash.text.Font: a font a movie can use. An instance is backed by a player font (embedded
// fonts, and script subclasses bound to an exported font when they are made) or, for a device
// font, carries only a name. enumerateFonts lists the movie's embedded and registered fonts:
// no font library or font provider is installed by this program, so there is nothing else to
// list and nothing to wait for.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/ASString.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Render {
class Font;
}

namespace Vantorium::Wqo {

namespace instance {

class Font : public Object {
public:
    Font(ScriptCycleCollector* collector, ScriptTraits* traits);
    // Script-made instances of a subclass bind to the exported font of their class's name.
    void OnConstructed(int flag) override;

    Ptr<Render::Font> pFont;
    ASString FontName;
    ASString FontStyle;
    ASString FontType;
};

} // namespace instance

struct FontClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.text.Font";
};

} // namespace Vantorium::Wqo
