// ScriptLoader: the peer of a loader container; its script class is flash.display.Loader unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/script/ScriptInteractiveObject.h"

namespace Vantorium::Wqo {

class ScriptLoader : public ScriptInteractiveObject {
public:
    using ScriptInteractiveObject::ScriptInteractiveObject;
    const char* GetDefaultClassName() const override { return "flash.display.Loader"; }
    bool AsContainer() const override { return true; }
};

} // namespace Vantorium::Wqo
