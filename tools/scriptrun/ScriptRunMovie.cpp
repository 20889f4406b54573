#include "tools/scriptrun/ScriptRunMovie.h"

#include "ui/kernel/Log.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ExternalInterface.h"
#include "ui/player/FileOpener.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/Loader.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/core/ThreadCommand.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/CpuTextureManager.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ExternalValue.h"
#include "ui/script/ScriptMovieRoot.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Orvanta::ScriptRun {

namespace {

using namespace Vantorium;
using namespace Vantorium::Wqo;

class StreamLog : public Log {
public:
    StreamLog(std::ostream& out, std::ostream& err) : Out(out), Err(err) {}
    void LogMessageVarg(const LogMessageId& id, const char* format, va_list args) override
    {
        va_list copy;
        va_copy(copy, args);
        const int size = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(size > 0 ? size_t(size) : 0, '\0');
        if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
        Write(id, text);
    }
    void LogText(const LogMessageId& id, const char* text, size_t size) override
    {
        // Trace output is written as the script made it: a long line comes in pieces.
        if (int32_t(id) == ScriptMovieRoot::Log_Trace)
            Out.write(text, std::streamsize(size)).flush();
        else
            Write(id, std::string_view(text, size));
    }
    int ScriptErrors = 0;

private:
    void Write(const LogMessageId& id, std::string_view text)
    {
        // Messages are lines; a script's trace that reaches here as one carries its line end.
        const char* end = !text.empty() && text.back() == '\n' ? "" : "\n";
        if (int32_t(id) == ScriptMovieRoot::Log_Trace) {
            // Flushed line by line: a run stopped from outside keeps what it printed.
            Out << text << end << std::flush;
            return;
        }
        if (int32_t(id) == ScriptMovieRoot::Log_Error) ++ScriptErrors;
        Err << text << end;
    }

    std::ostream& Out;
    std::ostream& Err;
};

// The movie's external-interface handler: prints each call as "host: NAME(type:value, ...)" and
// answers as the name asks: "echo" returns its first argument, "invoke" calls the movie back
// with the first argument as the name and the rest as arguments and prints what that gave,
// "uninstall" takes the handler off the movie; any other name sets no return value.
class TestExternalInterface : public ExternalInterface {
public:
    explicit TestExternalInterface(std::ostream& out) : Out(out) {}
    void Callback(MovieImpl* movie, const char* name, const ExternalValue* args, unsigned count) override
    {
        Out << "host: " << (name ? name : "(null)") << '(';
        for (unsigned i = 0; i < count; ++i) Out << (i ? ", " : "") << Describe(args[i]);
        Out << ")\n";
        auto* root = dynamic_cast<ScriptMovieRoot*>(movie->GetScriptRoot());
        if (!name || !root) return;
        if (std::strcmp(name, "echo") == 0 && count > 0) {
            root->SetExternalInterfaceRetVal(args[0]);
        } else if (std::strcmp(name, "invoke") == 0 && count > 0 && args[0].GetString()) {
            const std::string path = args[0].GetString();
            ExternalValue answer;
            const bool ok = root->Invoke(path.c_str(), &answer, args + 1, count - 1);
            Out << "host: invoke " << path << (ok ? " gave " + Describe(answer) : std::string(" failed")) << '\n';
        } else if (std::strcmp(name, "uninstall") == 0) {
            for (StateBag* bag = &movie->GetStateBag(); bag; bag = bag->GetParent())
                bag->SetState(StateBag::State_ExternalInterface, nullptr);
        }
    }

private:
    static std::string Describe(const ExternalValue& v)
    {
        char number[40];
        switch (v.GetCode()) {
        case ExternalValue::Type_Undefined: return "undefined";
        case ExternalValue::Type_Null: return "null";
        case ExternalValue::Type_Boolean: return v.GetBoolean() ? "2:true" : "2:false";
        case ExternalValue::Type_Int: return "3:" + std::to_string(v.GetInt());
        case ExternalValue::Type_UInt: return "4:" + std::to_string(v.GetUInt());
        case ExternalValue::Type_Number:
            std::snprintf(number, sizeof number, "%.17g", v.GetNumber());
            return std::string("5:") + number;
        case ExternalValue::Type_String: return std::string("6:\"") + (v.GetString() ? v.GetString() : "") + '"';
        default: return std::to_string(v.GetCode()) + (v.IsManaged() ? ":held" : ":value");
        }
    }
    std::ostream& Out;
};

int Play(const char* path, uint32_t frames, double stepSeconds, std::ostream& out, std::ostream& err, const Limits& limits)
{
    Ptr<StreamLog> log = Ptr<StreamLog>::Adopt(new StreamLog(out, err));
    Ptr<FileOpener> opener = Ptr<FileOpener>::Adopt(new FileOpener());
    Ptr<ZlibSupport> zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
    Loader loader(opener.Get(), zlib.Get());
    MovieMemoryParams params = MovieMemoryParams::Defaults();
    params.MemoryBudget = limits.MemoryBudget;
    loader.SetMemoryParams(params);
    Ptr<LogState> logState = Ptr<LogState>::Adopt(new LogState(log.Get()));
    loader.SetState(StateBag::State_Log, logState.Get());
    // The image tags of the movie are read as the viewer reads them, so bitmaps have their pixels.
    Ptr<ImageFileHandlerRegistry> images = Ptr<ImageFileHandlerRegistry>::Adopt(new ImageFileHandlerRegistry());
    loader.SetState(StateBag::State_ImageFileHandlerRegistry, images.Get());
    Ptr<AS3Support> support = Ptr<AS3Support>::Adopt(new AS3Support());
    support->ScriptTimeLimit = limits.TimeLimitSeconds;
    loader.SetState(StateBag::State_AS3Support, support.Get());
    // On the loader, so the document class's constructor already finds it.
    Ptr<TestExternalInterface> external = Ptr<TestExternalInterface>::Adopt(new TestExternalInterface(out));
    loader.SetState(StateBag::State_ExternalInterface, external.Get());

    Ptr<MovieDefImpl> def = Ptr<MovieDefImpl>::Adopt(loader.CreateMovie(path, 2));
    if (!def) {
        err << "scriptrun: can't load " << path << '\n';
        return 1;
    }
    Render::CpuRenderQueue renderQueue;
    Ptr<MovieImpl> movie = Ptr<MovieImpl>::Adopt(def->CreateInstance(params, true, 0, &renderQueue));
    if (!movie) {
        err << "scriptrun: can't start " << path << '\n';
        return 1;
    }
    const float step = stepSeconds > 0 ? float(stepSeconds) : 0.0f;
    for (uint32_t f = 0; f < frames; ++f) movie->Advance(step, 0, false);
    movie = nullptr;
    def = nullptr;
    return log->ScriptErrors ? 2 : 0;
}

} // namespace

int RunMovie(const char* path, uint32_t frames, double stepSeconds, std::ostream& out, std::ostream& err,
             const Limits& limits)
{
    if (!path || !*path) {
        err << "scriptrun: no movie given\n";
        return 1;
    }
    const bool ownKernel = Vantorium::GlobalHeap == nullptr;
    if (ownKernel) Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    const int code = Play(path, frames, stepSeconds, out, err, limits);
    if (ownKernel) Vantorium::System::Destroy();
    return code;
}

} // namespace Orvanta::ScriptRun
