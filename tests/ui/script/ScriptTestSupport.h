// Shared fixtures of the script VM tests: a running kernel, a movie's string manager, cycle
// collector and VM, checked after every case: no interned string and no collectable may be left
// (LeakSanitizer checks the rest at exit). TestNode is a small collectable that holds counted
// children and counts its finaliser runs, for the cases that build graphs and long chains.
#pragma once

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Error.h"
#include "ui/script/classes/ErrorInstanceTraits.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptVM.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <new>

class TestNode : public Vantorium::Wqo::ScriptCollectable {
public:
    static TestNode* Make(Vantorium::Wqo::ScriptCycleCollector& collector, int* finalised = nullptr)
    {
        void* block = AllocObject(&collector, sizeof(TestNode));
        return block ? new (block) TestNode(collector, finalised) : nullptr;
    }

    void ForEachChild(Vantorium::Wqo::ScriptCycleCollector* collector, Visitor visitor) override
    {
        for (auto& child : Children)
            if (child) visitor(collector, reinterpret_cast<ScriptCollectable**>(child.GetWordAddress()));
    }
    void Finalize() override
    {
        if (pFinalised) ++*pFinalised;
        if (OnFinalize) OnFinalize(this);
    }
    ~TestNode() override
    {
        if (DestroyLog) DestroyLog->push_back(Id);
    }
    void MarkFreeLast() { Header |= FreeLast; }

    Vantorium::Wqo::ScriptPtr<TestNode> Children[2];
    int Id = 0;
    void (*OnFinalize)(TestNode* self) = nullptr;
    inline static std::vector<int>* DestroyLog = nullptr;

private:
    TestNode(Vantorium::Wqo::ScriptCycleCollector& collector, int* finalised)
        : ScriptCollectable(&collector), pFinalised(finalised)
    {
        if (finalised) Header |= HasFinaliser;
    }

    int* pFinalised;
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Strings = std::make_unique<Vantorium::Wqo::ASStringManager>();
        Collector = std::make_unique<Vantorium::Wqo::ScriptCycleCollector>();
        VM = std::make_unique<Vantorium::Wqo::ScriptVM>(nullptr, *Strings, *Collector);
        ASSERT_TRUE(VM->IsReady());
        Baseline = Collector->GetObjectCount(); // the VM's own namespaces
    }
    void TearDown() override
    {
        VM.reset();
        EXPECT_EQ(Collector->GetObjectCount(), 0u) << "collectables left";
        EXPECT_EQ(Collector->GetWeakProxyCount(), 0u);
        EXPECT_EQ(Strings->GetNodeCount(), 0u) << "interned strings left";
        EXPECT_EQ(Strings->GetEmptyStringNode()->RefCount, 1);
        Collector.reset();
        Strings.reset();
        Vantorium::System::Destroy();
    }

    Vantorium::Wqo::ASString Str(const char* text)
    {
        Vantorium::Wqo::ASString s(*Strings);
        s = text;
        return s;
    }
    // The message of the exception value: an error object's message ("null" for none), a text as
    // it is, "" for anything else.
    std::string ExceptionMessage() const
    {
        const Vantorium::Wqo::ScriptValue& e = VM->GetException();
        if (e.GetKind() == Vantorium::Wqo::ScriptValue::Kind_String) return e.GetStringNode()->pData;
        auto* error = ErrorOf(e);
        return !error ? "" : error->Message ? error->Message->pData : "null";
    }
    // The error object a value holds, or null.
    static Vantorium::Wqo::instance::Error* ErrorOf(const Vantorium::Wqo::ScriptValue& value)
    {
        using namespace Vantorium::Wqo;
        if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        return dynamic_cast<const ErrorInstanceTraits*>(object->GetTraits()) ? static_cast<instance::Error*>(object)
                                                                             : nullptr;
    }
    // The number of the pending error (0 when none is pending); clears the pending flag.
    int32_t PendingNumber()
    {
        if (!VM->IsExceptionPending()) return 0;
        VM->ClearExceptionPending();
        if (auto* error = ErrorOf(VM->GetException())) return error->ErrorId;
        const std::string text = ExceptionMessage();
        return text.find('#') == std::string::npos ? -1 : std::stoi(text.substr(text.find('#') + 1));
    }
    TestNode* Node(int* finalised = nullptr) { return TestNode::Make(*Collector, finalised); }
    // A plain object (count 1 for the caller), optionally with traits.
    Vantorium::Wqo::ScriptObject* Object(Vantorium::Wqo::ScriptTraits* traits = nullptr)
    {
        void* block = Vantorium::Wqo::ScriptCollectable::AllocObject(Collector.get(), sizeof(Vantorium::Wqo::ScriptObject));
        return block ? new (block) Vantorium::Wqo::ScriptObject(Collector.get(), traits) : nullptr;
    }

    // Sealed traits without members (count 1 for the caller).
    Vantorium::Wqo::ScriptTraits* PlainTraits()
    {
        using namespace Vantorium::Wqo;
        static constexpr ClassTypeDesc desc{ClassTypeDesc::Flag_Native, "Plain", "", nullptr, ClassTypeDesc::NoInterfaces};
        static constexpr ClassRegistration registration{&desc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
        void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptInstanceTraits));
        return block ? new (block) ScriptInstanceTraits(*VM, registration, nullptr) : nullptr;
    }

    std::unique_ptr<Vantorium::Wqo::ASStringManager> Strings;
    std::unique_ptr<Vantorium::Wqo::ScriptCycleCollector> Collector;
    std::unique_ptr<Vantorium::Wqo::ScriptVM> VM;
    size_t Baseline = 0;
};
