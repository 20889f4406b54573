// What the loader tests share: a running kernel, a log that keeps its messages, a file
// opener over files held in memory, and a loader wired to both.
#pragma once

#include "SwfWriter.h"

#include "ui/kernel/Log.h"
#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/ZlibSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CaptureLog : public Vantorium::Log {
public:
    void LogMessageVarg(const Vantorium::LogMessageId& id, const char* format, va_list args) override
    {
        char text[512];
        vsnprintf(text, sizeof text, format, args);
        std::lock_guard<std::mutex> guard(Mutex);
        Messages.push_back({int32_t(id), text});
    }
    void LogText(const Vantorium::LogMessageId& id, const char* text, size_t size) override
    {
        std::lock_guard<std::mutex> guard(Mutex);
        Messages.push_back({int32_t(id), std::string(text, size)});
    }
    bool Has(const std::string& part) const
    {
        std::lock_guard<std::mutex> guard(Mutex);
        for (const auto& m : Messages)
            if (m.second.find(part) != std::string::npos) return true;
        return false;
    }
    std::string All() const
    {
        std::lock_guard<std::mutex> guard(Mutex);
        std::string s;
        for (const auto& m : Messages) s += m.second + "\n";
        return s;
    }
    std::vector<std::pair<int32_t, std::string>> Messages;
    mutable std::mutex Mutex;
};

// Files by name; the bytes stay in the opener, which outlives the files it opens.
class MemoryFileOpener : public Vantorium::Wqo::FileOpener {
public:
    Vantorium::File* OpenFile(const char* url, int32_t, int32_t) override
    {
        std::lock_guard<std::mutex> guard(Mutex);
        ++Opens;
        auto it = Files.find(url);
        const SwfTest::Bytes* bytes = it != Files.end() ? &it->second : AnyName.empty() ? nullptr : &AnyName;
        if (!bytes) return nullptr;
        return new Vantorium::MemoryFile(Vantorium::String(url), bytes->data(), int32_t(bytes->size()));
    }
    int64_t GetFileModifyTime(const char*) override { return 0; }
    std::map<std::string, SwfTest::Bytes> Files;
    // When not empty, the bytes of every name not in Files.
    SwfTest::Bytes AnyName;
    int Opens = 0;
    std::mutex Mutex;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Log = Vantorium::Ptr<CaptureLog>::Adopt(new CaptureLog());
        Opener = Vantorium::Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        Zlib = Vantorium::Ptr<Vantorium::Wqo::ZlibSupport>::Adopt(new Vantorium::Wqo::ZlibSupport());
        TheLoader = std::make_unique<Vantorium::Wqo::Loader>(Opener.Get(), Zlib.Get());
        auto logState = Vantorium::Ptr<Vantorium::Wqo::LogState>::Adopt(new Vantorium::Wqo::LogState(Log.Get()));
        TheLoader->SetState(Vantorium::Wqo::StateBag::State_Log, logState.Get());
    }
    void TearDown() override
    {
        TheLoader.reset();
        Zlib = nullptr;
        Opener = nullptr;
        Log = nullptr;
        Vantorium::System::Destroy();
    }

    using DefPtr = Vantorium::Ptr<Vantorium::Wqo::MovieDefImpl>;
    DefPtr Load(const std::string& name, const SwfTest::Bytes& bytes)
    {
        Opener->Files[name] = bytes;
        return DefPtr::Adopt(TheLoader->CreateMovie(name.c_str(), 2));
    }

    Vantorium::Ptr<CaptureLog> Log;
    Vantorium::Ptr<MemoryFileOpener> Opener;
    Vantorium::Ptr<Vantorium::Wqo::ZlibSupport> Zlib;
    std::unique_ptr<Vantorium::Wqo::Loader> TheLoader;
};

// Loads movies of the tags given, one file name each, and hands back the definition of an id when
// it is of the resource type asked for.
template <class Definition, uint32_t TypeCode>
class DefinitionLoaderTest : public LoaderTest {
protected:
    Definition* LoadText(const SwfTest::Bytes& tags, uint32_t id)
    {
        Def = Load("def" + std::to_string(++Loads) + ".swf",
                   SwfTest::Movie(SwfTest::Concat({tags, SwfTest::ShowFrame(), SwfTest::End()})));
        if (!Def) return nullptr;
        Res = Vantorium::Ptr<Vantorium::Wqo::Resource>::Adopt(Def->GetResource(id));
        if (!Res || Res->GetResourceTypeCode() != TypeCode) return nullptr;
        return static_cast<Definition*>(Res.Get());
    }
    void TearDown() override
    {
        Res = nullptr;
        Def = nullptr;
        LoaderTest::TearDown();
    }

    DefPtr Def;
    Vantorium::Ptr<Vantorium::Wqo::Resource> Res;
    int Loads = 0;
};
