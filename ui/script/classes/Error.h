// instance::Error: the native object of the error classes: the message and the name (string
// nodes, null for a null text) and the error number.
#pragma once

#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo::instance {

class Error : public Object {
public:
    // Message "", the given name (referenced), number 0.
    Error(ScriptCycleCollector* collector, ScriptTraits* traits, ASStringNode* name);
    ~Error() override;

    // The constructor's arguments: the message as text (null stays null), then the number.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    // Read and written by the "message" and "name" slots.
    ASStringNode* Message = nullptr;
    ASStringNode* Name = nullptr;
    int32_t ErrorId = 0;
};

} // namespace Vantorium::Wqo::instance
