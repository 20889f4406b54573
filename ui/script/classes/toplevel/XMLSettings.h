// XMLSettings: the five settings of the XML class, kept as fixed slots of its class object and
// read by the parser (the first two only as a parse begins), deep copies and serialisation.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptObject;
class ScriptValue;
class ScriptVM;

struct XMLSettings {
    // Slot storage: Booleans are one byte, prettyIndent an int.
    uint8_t IgnoreComments = 1;
    uint8_t IgnoreProcessingInstructions = 1;
    uint8_t IgnoreWhitespace = 1;
    uint8_t PrettyPrinting = 1;
    int32_t PrettyIndent = 2;

    void Reset() { *this = XMLSettings(); }
    // Pretty printing lays elements out on lines only with a non-negative step.
    bool IsPretty() const { return PrettyPrinting && PrettyIndent >= 0; }
    // A new plain Object holding the five settings as dynamic properties (null: no memory).
    static ScriptObject* ToObject(ScriptVM& vm, const XMLSettings& settings);
    // setSettings: no value, undefined or null restores the defaults; an object sets what it holds
    // of the right type in its dynamic properties; anything else changes nothing.
    void Apply(ScriptVM& vm, unsigned argc, const ScriptValue* argv);
};

} // namespace Vantorium::Wqo
