// ScriptLoader: the peer of a loader container; its script class is flash.display.Loader unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/script/ScriptContainer.h"

namespace Vantorium::Wqo {

class ScriptLoader : public ScriptContainer {
public:
    using ScriptContainer::ScriptContainer;
    const char* GetDefaultClassName() const override { return "flash.display.Loader"; }
};

} // namespace Vantorium::Wqo
