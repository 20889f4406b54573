#include "ui/script/classes/flash/geom/GeomSupport.h"

#include "ui/kernel/RefCount.h"
#include "ui/kernel/StringBuffer.h"
#include "ui/player/DisplayObjectBase.h"

namespace Vantorium::Wqo {

ASString GeomText(ScriptVM& vm, std::initializer_list<const char*> names, std::initializer_list<double> values)
{
    StringBuffer text;
    text.AppendString("(");
    const double* value = values.begin();
    bool first = true;
    for (const char* name : names) {
        if (!first) text.AppendString(", ");
        first = false;
        text.AppendString(name);
        text.AppendString("=");
        ScriptValue v;
        v.SetNumber(*value++);
        text.AppendString(vm.ValueToString(v).ToCStr());
    }
    text.AppendString(")");
    ASString out(vm.GetStringManager());
    out.AssignNode(vm.GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize()));
    return out;
}

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

bool DisplayLink::Reset(DisplayObjectBase* object)
{
    WeakPtrProxy* proxy = object ? object->CreateWeakProxy() : nullptr;
    if (pProxy) pProxy->Release();
    pProxy = proxy;
    return proxy || !object;
}

DisplayObjectBase* DisplayLink::Get() const
{
    if (!pProxy || !pProxy->GetObject()) return nullptr;
    return static_cast<DisplayObjectBase*>(static_cast<RefCountWeakSupportImpl*>(pProxy->GetObject()));
}

} // namespace Vantorium::Wqo
