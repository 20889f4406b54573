// A reader plug-in library with two formats ("pga", "pgb"). Its reader opens any file and reports
// 10 plus the entry's sub-index as the file's major version, so a test can tell the entries apart.
#include "sdk/core/QelMemory.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelReader.h"

namespace {

class PluginReader : public QelReader {
public:
    using QelReader::OpenFile;
    PluginReader(QelManager* manager, int id, int subIndex, QelStatus* status)
        : QelReader(manager, id, status), mSubIndex(subIndex)
    {
    }
    bool GetVersion(int& major, int& minor, int& revision) override
    {
        major = 10 + mSubIndex;
        minor = 42;
        revision = 0;
        return true;
    }
    bool OpenFile(const char*) override { return true; }
    bool CloseFile() override { return true; }
    bool IsFileOpen() override { return true; }
    bool GetReadOptions(bool) override { return true; }
    bool Read(QelDocument*) override { return true; }

private:
    int mSubIndex;
};

} // namespace

extern "C" __attribute__((visibility("default"))) QelReader* CreateReader(QelManager* manager, QelImporter* importer,
                                                                           int subIndex, int id)
{
    QelReader* reader = QelNew<PluginReader>(manager, id, subIndex, &importer->GetStatus());
    if (reader) reader->SetIOSettings(importer->GetIOSettings());
    return reader;
}

extern "C" __attribute__((visibility("default"))) void* GetInfoReader(QelIOInfoRequest request, unsigned int)
{
    static const char* const kExtensions[] = {"pga", "pgb", nullptr};
    static const char* const kDescriptions[] = {"Plug-in A (*.pga)", "Plug-in B (*.pgb)", nullptr};
    if (request == kQelIOInfoExtensions) return const_cast<char**>(kExtensions);
    if (request == kQelIOInfoDescriptions) return const_cast<char**>(kDescriptions);
    return nullptr;
}
