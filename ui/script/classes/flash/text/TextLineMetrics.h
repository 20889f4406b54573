// flash.text.TextLineMetrics: the measures of one formatted line in pixels, six Number slots in
// the order ascent, descent, height, leading, width, x (the constructor's order too).
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class TextLineMetrics : public Object {
public:
    TextLineMetrics(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // Up to six arguments converted to Numbers in slot order; missing ones leave 0.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    double Ascent = 0;
    double Descent = 0;
    double Height = 0;
    double Leading = 0;
    double Width = 0;
    double X = 0;
};

} // namespace instance

struct TextLineMetricsClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.text.TextLineMetrics";
};

} // namespace Vantorium::Wqo
