// instance::QName: a qualified name object: its local name and its namespace (null for the any
// namespace). Multinames built from such an object take both. It enumerates two entries, "uri"
// and "localName".
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {
class ScriptVM;
}

namespace Vantorium::Wqo::instance {

class Namespace;

class QName : public Object {
public:
    // Memory of sizeof(QName) from AllocObject; the local name starts empty, the namespace null.
    QName(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptVM& vm);
    // Memory of sizeof(QName) from AllocObject: a QName of that local name and namespace (null: any
    // namespace), for natives that turn a name into an object without the script constructor.
    QName(ScriptTraits* traits, const ASString& localName, Namespace* ns);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // The script constructor: no argument keeps the empty name; one gives the string form of a
    // defined value ("*" alone also drops the namespace); two or more take namespace and name.
    // Stops with the VM's pending exception when a conversion raised one.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    void GetNextPropertyName(ScriptValue& out, uint32_t index) override;
    uint32_t GetNextPropertyIndex(uint32_t index) override;
    void GetNextPropertyValue(ScriptValue& out, uint32_t index) override;

    // "*::name" without a namespace, "uri::name" with a non-empty URI, else the name alone.
    void ToString(ASString& out) const;
    // The namespace's URI as a String, or null without a namespace.
    void GetUri(ScriptValue& out) const;

    ASString LocalName;
    ScriptPtr<Namespace> Ns;
};

} // namespace Vantorium::Wqo::instance
