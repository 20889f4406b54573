// ScriptTextField: the peer of a text field; its script class is flash.text.TextField unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/player/InteractiveObject.h"
#include "ui/script/ScriptInteractiveObject.h"

namespace Vantorium::Wqo {

class ScriptTextField : public ScriptInteractiveObject {
public:
    using ScriptInteractiveObject::ScriptInteractiveObject;
    const char* GetDefaultClassName() const override { return "flash.text.TextField"; }
    // Every field takes focus; the read-only test belongs to the field's editing state.
    bool IsFocusable(unsigned) const override { return true; }
    // Holding the script object also lists the field in the movie's interactive list where its
    // parent's children go; a field without a listed parent stays off the list.
    void HoldScriptObject() override;

protected:
    bool IsTabEnabledByDefault() const override
    {
        const InteractiveObject* io = GetInteractive();
        return io && io->GetTabIndex() >= 1;
    }
};

} // namespace Vantorium::Wqo
