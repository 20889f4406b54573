// A VM whose class registry the test hands the XML and XMLList records (no registry of the
// product lists them), with short ways to build nodes and lists, call their methods as scripts
// do (through the prototype's functions and the native call path) and read their texts.
#pragma once

#include "CoreLibTestSupport.h"

#include "ui/script/classes/ScriptGlobalObject.h"
#include "ui/script/classes/toplevel/XMLClass.h"
#include "ui/script/classes/toplevel/XMLElement.h"
#include "ui/script/classes/toplevel/XMLList.h"
#include "ui/script/classes/toplevel/XMLListClass.h"

class XmlTest : public CoreLibTest {
protected:
    void SetUp() override
    {
        CoreLibTest::SetUp();
        static const Vantorium::Wqo::ClassRegistration* const records[] = {
            &Vantorium::Wqo::XMLClass::Registration, &Vantorium::Wqo::XMLListClass::Registration, nullptr};
        auto* global = static_cast<Vantorium::Wqo::ScriptGlobalObject*>(VM->GetGlobalObject());
        ASSERT_TRUE(global->RegisterClassTable(records));
        XmlClass = Vantorium::Wqo::XMLClass::Get(*VM);
        ListClass = Vantorium::Wqo::XMLListClass::Get(*VM);
        ASSERT_NE(XmlClass, nullptr);
        ASSERT_NE(ListClass, nullptr);
    }
    void TearDown() override
    {
        VM->SetDefaultXmlNamespace(nullptr);
        CoreLibTest::TearDown();
    }
    // 'new XML(value)' (the error, if any, stays pending).
    Vantorium::Wqo::ScriptValue Xml(const Vantorium::Wqo::ScriptValue& value)
    {
        Vantorium::Wqo::ScriptValue result;
        XmlClass->Construct(result, 1, &value, false);
        return result;
    }
    Vantorium::Wqo::ScriptValue Xml(const char* text) { return Xml(Text(text)); }
    Vantorium::Wqo::ScriptValue List(const Vantorium::Wqo::ScriptValue& value)
    {
        Vantorium::Wqo::ScriptValue result;
        ListClass->Construct(result, 1, &value, false);
        return result;
    }
    Vantorium::Wqo::ScriptValue List(const char* text) { return List(Text(text)); }
    // Calls a method of XML (or of XMLList for a list) on a value.
    Vantorium::Wqo::ScriptValue Call(const Vantorium::Wqo::ScriptValue& self, const char* name,
                                     std::vector<Vantorium::Wqo::ScriptValue> argv = {})
    {
        Vantorium::Wqo::ScriptClass* owner =
            Vantorium::Wqo::XMLList::FromValue(self) ? static_cast<Vantorium::Wqo::ScriptClass*>(ListClass)
                                                     : static_cast<Vantorium::Wqo::ScriptClass*>(XmlClass);
        return CallOn(owner->GetPrototype(), name, self, std::move(argv));
    }
    std::string XmlString(const Vantorium::Wqo::ScriptValue& self) { return Show(Call(self, "toXMLString")); }
    std::string String(const Vantorium::Wqo::ScriptValue& self) { return Show(Call(self, "toString")); }
    Vantorium::Wqo::XMLNode* Node(const Vantorium::Wqo::ScriptValue& v) { return Vantorium::Wqo::XMLNode::FromValue(v); }
    Vantorium::Wqo::XMLList* ListOf(const Vantorium::Wqo::ScriptValue& v) { return Vantorium::Wqo::XMLList::FromValue(v); }
    Vantorium::Wqo::XMLElement* Element(const Vantorium::Wqo::ScriptValue& v)
    {
        Vantorium::Wqo::XMLNode* node = Node(v);
        return node && node->GetKind() == Vantorium::Wqo::XMLNodeKind::Element
                   ? static_cast<Vantorium::Wqo::XMLElement*>(node)
                   : nullptr;
    }
    Vantorium::Wqo::XMLSettings& Settings() { return XmlClass->Settings; }
    // A name in the public namespace ("@x" names an attribute).
    Vantorium::Wqo::Multiname Name(const char* text)
    {
        return Vantorium::Wqo::Multiname(VM->GetPublicNamespace(), Text(text));
    }
    Vantorium::Wqo::ScriptValue Get(const Vantorium::Wqo::ScriptValue& self, const char* name)
    {
        Vantorium::Wqo::ScriptValue out;
        static_cast<Vantorium::Wqo::ScriptObject*>(self.GetObject())->GetProperty(Name(name), out);
        return out;
    }
    Vantorium::Wqo::ScriptValue Index(const Vantorium::Wqo::ScriptValue& self, uint32_t i)
    {
        Vantorium::Wqo::ScriptValue out;
        static_cast<Vantorium::Wqo::ScriptObject*>(self.GetObject())
            ->GetProperty(Vantorium::Wqo::Multiname(VM->GetPublicNamespace(), UInt(i)), out);
        return out;
    }
    bool Set(const Vantorium::Wqo::ScriptValue& self, const char* name, const Vantorium::Wqo::ScriptValue& value)
    {
        return static_cast<Vantorium::Wqo::ScriptObject*>(self.GetObject())->SetProperty(Name(name), value);
    }
    bool SetIndex(const Vantorium::Wqo::ScriptValue& self, uint32_t i, const Vantorium::Wqo::ScriptValue& value)
    {
        return static_cast<Vantorium::Wqo::ScriptObject*>(self.GetObject())
            ->SetProperty(Vantorium::Wqo::Multiname(VM->GetPublicNamespace(), UInt(i)), value);
    }
    uint32_t Length(const Vantorium::Wqo::ScriptValue& list) { return ListOf(list) ? ListOf(list)->GetLength() : 0; }

    Vantorium::Wqo::XMLClass* XmlClass = nullptr;
    Vantorium::Wqo::XMLListClass* ListClass = nullptr;
};
