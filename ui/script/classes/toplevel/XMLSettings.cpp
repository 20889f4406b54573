#include "ui/script/classes/toplevel/XMLSettings.h"

#include "ui/player/ASString.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

namespace XMLSettingsNames {
constexpr const char* Booleans[4] = {"ignoreComments", "ignoreProcessingInstructions", "ignoreWhitespace",
                                     "prettyPrinting"};
constexpr const char* Indent = "prettyIndent";
} // namespace XMLSettingsNames

ScriptObject* XMLSettings::ToObject(ScriptVM& vm, const XMLSettings& settings)
{
    ScriptObject* object = vm.MakeObject();
    if (!object) return nullptr;
    const uint8_t flags[4] = {settings.IgnoreComments, settings.IgnoreProcessingInstructions,
                              settings.IgnoreWhitespace, settings.PrettyPrinting};
    ASString name(vm.GetStringManager());
    ScriptValue value;
    for (int i = 0; i < 4; ++i) {
        name = XMLSettingsNames::Booleans[i];
        value.SetBool(flags[i] != 0);
        object->SetDynamicProperty(name, value, 0);
    }
    name = XMLSettingsNames::Indent;
    value.SetInt32(settings.PrettyIndent);
    object->SetDynamicProperty(name, value, 0);
    return object;
}

void XMLSettings::Apply(ScriptVM& vm, unsigned argc, const ScriptValue* argv)
{
    if (argc == 0 || argv[0].IsUndefined() || argv[0].IsNull()) return Reset();
    if (argv[0].GetKind() != ScriptValue::Kind_Object) return;
    auto* object = static_cast<ScriptObject*>(argv[0].GetObject());
    const ScriptObject::PropertyTable* table = object->GetDynamicProperties();
    if (!table) return;
    uint8_t* flags[4] = {&IgnoreComments, &IgnoreProcessingInstructions, &IgnoreWhitespace, &PrettyPrinting};
    ASString name(vm.GetStringManager());
    for (int i = 0; i < 4; ++i) {
        name = XMLSettingsNames::Booleans[i];
        const ScriptObject::DynamicProperty* entry = table->Find(name);
        if (entry && entry->Value.GetKind() == ScriptValue::Kind_Boolean) *flags[i] = entry->Value.GetBool() ? 1 : 0;
    }
    name = XMLSettingsNames::Indent;
    if (const ScriptObject::DynamicProperty* entry = table->Find(name)) {
        if (entry->Value.GetKind() == ScriptValue::Kind_Int) PrettyIndent = entry->Value.GetInt32();
        else if (entry->Value.GetKind() == ScriptValue::Kind_UInt) PrettyIndent = int32_t(entry->Value.GetUInt32());
    }
}

} // namespace Vantorium::Wqo
