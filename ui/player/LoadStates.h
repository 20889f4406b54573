// LoadStates: the states one load works with, taken from its loader's state bag when the load
// starts (file opener, URL builder, log, zlib support, image registry, memory budget), counted.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/URLBuilder.h"

namespace Vantorium {
class File;
class Log;
}

namespace Vantorium::Wqo {

class FileOpener;
class ImageFileHandlerRegistry;
class LogState;
class MovieMemoryBudget;
class StateBag;
class ZlibSupport;

class LoadStates : public RefCountBase<LoadStates, 2> {
public:
    explicit LoadStates(const StateBag& bag);
    ~LoadStates() override;

    // The installed builder's path for a location, or the default builder's; false when refused.
    bool BuildURL(String* out, const URLBuilder::LocationInfo& loc);
    // Opens through the file opener; without one logs that none is installed and gives null.
    File* OpenFile(const char* path);
    // The same for a path a movie named: with a folder given, the file opened must lie in it
    // (FileOpener::OpenFileInside).
    File* OpenFile(const char* path, const String* insideFolder);

    Log* GetLog() const;
    FileOpener* GetFileOpener() const { return pFileOpener.Get(); }
    ZlibSupport* GetZlibSupport() const { return pZlib.Get(); }
    ImageFileHandlerRegistry* GetImageRegistry() const { return pImageRegistry.Get(); }
    // The budget the load charges: a fresh one of the bag's limit, unless the load shares another's
    // (a movie's imports share its budget).
    MovieMemoryBudget* GetMemoryBudget() const { return pBudget.Get(); }
    void SetMemoryBudget(MovieMemoryBudget* budget);

private:
    Ptr<FileOpener> pFileOpener;
    Ptr<URLBuilder> pBuilder;
    Ptr<LogState> pLog;
    Ptr<ZlibSupport> pZlib;
    Ptr<ImageFileHandlerRegistry> pImageRegistry;
    Ptr<MovieMemoryBudget> pBudget;
};

} // namespace Vantorium::Wqo
