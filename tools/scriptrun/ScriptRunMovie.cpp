#include "tools/scriptrun/ScriptRunMovie.h"

#include "ui/kernel/Log.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ZlibSupport.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ScriptMovieRoot.h"

#include <cstdarg>
#include <cstdio>
#include <string>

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
        // Trace lines carry their own line end; log messages do not.
        const bool ended = !text.empty() && text.back() == '\n';
        if (int32_t(id) == ScriptMovieRoot::Log_Trace) {
            Out << text << (ended ? "" : "\n");
            return;
        }
        if (int32_t(id) == ScriptMovieRoot::Log_Error) ++ScriptErrors;
        Err << text << (ended ? "" : "\n");
    }
    int ScriptErrors = 0;

private:
    std::ostream& Out;
    std::ostream& Err;
};

int Play(const char* path, uint32_t frames, double stepSeconds, std::ostream& out, std::ostream& err)
{
    Ptr<StreamLog> log = Ptr<StreamLog>::Adopt(new StreamLog(out, err));
    Ptr<FileOpener> opener = Ptr<FileOpener>::Adopt(new FileOpener());
    Ptr<ZlibSupport> zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
    Loader loader(opener.Get(), zlib.Get());
    Ptr<LogState> logState = Ptr<LogState>::Adopt(new LogState(log.Get()));
    loader.SetState(StateBag::State_Log, logState.Get());
    Ptr<AS3Support> support = Ptr<AS3Support>::Adopt(new AS3Support());
    loader.SetState(StateBag::State_AS3Support, support.Get());

    Ptr<MovieDefImpl> def = Ptr<MovieDefImpl>::Adopt(loader.CreateMovie(path, 2));
    if (!def) {
        err << "scriptrun: can't load " << path << '\n';
        return 1;
    }
    Ptr<MovieImpl> movie = Ptr<MovieImpl>::Adopt(def->CreateInstance());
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

int RunMovie(const char* path, uint32_t frames, double stepSeconds, std::ostream& out, std::ostream& err)
{
    if (!path || !*path) {
        err << "scriptrun: no movie given\n";
        return 1;
    }
    const bool ownKernel = Vantorium::GlobalHeap == nullptr;
    if (ownKernel) Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    const int code = Play(path, frames, stepSeconds, out, err);
    if (ownKernel) Vantorium::System::Destroy();
    return code;
}

} // namespace Orvanta::ScriptRun
