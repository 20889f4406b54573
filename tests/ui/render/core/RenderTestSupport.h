// Shared fixtures of the render core tests: a running kernel with a render context, a state
// interface that records every AddRef and Release with its mode, and a render notify that records
// what the render thread is told.
#pragma once

#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/ContextEntryData.h"
#include "ui/render/core/RenderNotify.h"
#include "ui/render/core/StateData.h"

#include <string>
#include <vector>

class RenderContextTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Context = new Vantorium::Render::ContextImpl(Vantorium::GlobalHeap);
    }
    void TearDown() override
    {
        delete Context;
        Vantorium::Render::StateData::RegisterDefaultInterfaces();
        KernelTest::TearDown();
    }

    Vantorium::Render::ContextImpl* Context = nullptr;
};

// Registers itself under its type for its lifetime; records "+mode" and "-mode" per call.
class CountingInterface : public Vantorium::Render::StateData::Interface {
public:
    // Calls go to shared when given (several interfaces logging in call order), else to Log.
    explicit CountingInterface(uint32_t type, std::vector<std::string>* shared = nullptr)
        : Interface(type), pLog(shared ? shared : &Log)
    {
        Vantorium::Render::StateData::RegisterInterface(this);
    }
    ~CountingInterface() override { Vantorium::Render::StateData::RegisterDefaultInterfaces(); }
    void AddRef(void* data, unsigned mode) override { pLog->push_back("+" + std::to_string(mode) + Name(data)); }
    void Release(void* data, unsigned mode) override { pLog->push_back("-" + std::to_string(mode) + Name(data)); }
    static std::string Join(std::vector<std::string>& log)
    {
        std::string s;
        for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
        log.clear();
        return s;
    }
    std::string Take() { return Join(*pLog); }

    std::vector<std::string> Log;

private:
    std::vector<std::string>* pLog;
    static std::string Name(void* data) { return std::string(1, char('a' + reinterpret_cast<uintptr_t>(data))); }
};

class RecordingNotify : public Vantorium::Render::ContextImpl::RenderNotify {
public:
    using RenderNotify::RenderNotify;
    void EntryChanges(Vantorium::Render::ContextImpl*, const Vantorium::Render::ContextImpl::ChangeChunk* changes,
                      bool force) override
    {
        Changes.clear();
        ForEachChange(changes, [&](Vantorium::Render::ContextImpl::Entry* e, uint32_t bits) { Changes.push_back({e, bits}); });
        Forced = force;
    }
    void EntryDestroy(Vantorium::Render::ContextImpl::Entry* e) override { Destroyed.push_back(e); }
    void EntryFlush(Vantorium::Render::ContextImpl::Entry* e) override { Flushed.push_back(e); }

    uint32_t BitsOf(const void* entry) const
    {
        uint32_t bits = 0;
        for (const auto& c : Changes)
            if (c.first == entry) bits |= c.second;
        return bits;
    }

    std::vector<std::pair<Vantorium::Render::ContextImpl::Entry*, uint32_t>> Changes;
    std::vector<Vantorium::Render::ContextImpl::Entry*> Destroyed;
    std::vector<Vantorium::Render::ContextImpl::Entry*> Flushed;
    bool Forced = false;
};
