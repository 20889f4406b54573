#include "ui/player/LoadStates.h"

#include "ui/kernel/File.h"
#include "ui/kernel/Log.h"
#include "ui/player/FileOpener.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieMemoryBudget.h"
#include "ui/player/ZlibSupport.h"

namespace Vantorium::Wqo {

LoadStates::LoadStates(const StateBag& bag)
    : pFileOpener(bag.GetState<FileOpener>(StateBag::State_FileOpener)),
      pBuilder(bag.GetState<URLBuilder>(StateBag::State_URLBuilder)),
      pLog(Ptr<LogState>::Adopt(bag.GetLogState())),
      pZlib(bag.GetState<ZlibSupport>(StateBag::State_ZlibSupport)),
      pImageRegistry(bag.GetState<ImageFileHandlerRegistry>(StateBag::State_ImageFileHandlerRegistry))
{
    Ptr<MovieMemoryLimit> limit = bag.GetState<MovieMemoryLimit>(MovieMemoryLimit::kStateType);
    pBudget = Ptr<MovieMemoryBudget>::Adopt(new MovieMemoryBudget(limit ? limit->Bytes : 0));
}

void LoadStates::SetMemoryBudget(MovieMemoryBudget* budget) { pBudget = budget; }

LoadStates::~LoadStates() = default;

Log* LoadStates::GetLog() const { return pLog ? pLog->GetLog() : nullptr; }

bool LoadStates::BuildURL(String* out, const URLBuilder::LocationInfo& loc)
{
    if (pBuilder) return pBuilder->BuildURL(out, loc);
    URLBuilder builder;
    return builder.BuildURL(out, loc);
}

File* LoadStates::OpenFile(const char* path)
{
    if (!pFileOpener) {
        if (Log* log = GetLog())
            log->LogMessageById(LogMessageId(0x31000), "Loader failed to open '%s', FileOpener not installe", path);
        return nullptr;
    }
    return pFileOpener->OpenFileEx(path, GetLog(), File::Open_Read | File::Open_Buffered, 438);
}

File* LoadStates::OpenFile(const char* path, const String* insideFolder)
{
    if (!insideFolder) return OpenFile(path);
    if (!pFileOpener) return OpenFile(path); // logs that none is installed
    return pFileOpener->OpenFileInside(path, *insideFolder, GetLog());
}

} // namespace Vantorium::Wqo
