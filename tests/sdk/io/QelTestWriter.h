// A scripted writer for the exporter tests. What it answers is set in a process-wide script before
// the exporter creates it; what the exporter asked of it is recorded in the script. The file it
// writes holds the names of the document's members, one per line, with one progress unit each.
#pragma once

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelDocument.h"

#include <string>
#include <vector>

struct TestWriterScript {
    bool createSucceeds = true;
    bool writeSucceeds = true;
    bool supportsStreams = false;
    // The writer reports into a status of its own instead of the exporter's.
    bool ownStatus = false;
    // Called in Write before anything is written (a test can watch the exporter from there).
    void (*duringWrite)(void* data) = nullptr;
    void* duringWriteData = nullptr;

    // Recorded.
    std::vector<std::string> log;
    std::string fileName;
    std::string version;
    int mode = -1;
    void* streamData = nullptr;
    QelIOSettings* settings = nullptr;
    int created = 0;

    static TestWriterScript& Get()
    {
        static TestWriterScript script;
        return script;
    }
    static void Reset() { Get() = TestWriterScript(); }
};

class ScriptedWriter : public QelWriter {
public:
    ScriptedWriter(QelManager* manager, int id, QelStatus* status) : QelWriter(manager, id, status)
    {
        if (Script().ownStatus) mStatus = &mOwnStatus;
    }
    ~ScriptedWriter() override
    {
        CloseOutputFile();
        Log("destroyed");
    }

    bool CreateOutputFile(const char* path) override
    {
        Log("CreateOutputFile");
        Script().fileName = GetFileName().Buffer();
        Script().version = GetFileExportVersion().Buffer();
        if (!Script().createSucceeds || !mFile.Open(path, 3, true)) {
            mStatus->SetCode(kQelStatusFailure, "Cannot create the test file");
            return false;
        }
        return true;
    }
    bool CreateOutputStream(QelStream*, void* data) override
    {
        Log("CreateOutputStream");
        Script().streamData = data;
        return Script().createSucceeds;
    }
    bool CloseOutputFile() override { return mFile.Close(); }
    bool IsOutputFileOpen() override { return mFile.IsOpen(); }
    bool GetWriteOptions() override
    {
        Log("GetWriteOptions");
        const bool on = true;
        const QelProperty group = mIOSettings ? mIOSettings->GetProperty("Export|AdvOptGrp") : QelProperty();
        if (group.IsValid())
            mIOSettings->AddOption(group, "TestWriterOption", QelGetStandardDataType(kQelDataTypeBool), "", &on);
        return true;
    }
    bool Write(QelDocument* document) override
    {
        Log("Write");
        Script().mode = GetExportMode();
        if (Script().duringWrite) Script().duringWrite(Script().duringWriteData);
        if (!Script().writeSucceeds) {
            mStatus->SetCode(kQelStatusFailure, "The test writer gave up");
            return false;
        }
        const QelProperty& root = document->GetRootProperty();
        const int count = root.GetSourceObjectCount();
        if (mProgress) mProgress->SetTotal(float(count));
        for (int i = 0; i < count; ++i) {
            const std::string line = std::string(root.GetSourceObject(i)->GetName()) + "\n";
            if (mFile.IsOpen()) mFile.Write(line.data(), line.size());
            if (mProgress) mProgress->Update(1.0f, root.GetSourceObject(i)->GetName());
        }
        return true;
    }
    bool PrepareScene(QelScene*) override { return true; }
    bool RestoreScene(QelScene*) override { return true; }
    void SetProgress(QelProgress* progress) override
    {
        Log("SetProgress");
        mProgress = progress;
    }
    bool SupportsStreams() override { return Script().supportsStreams; }

    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int, int id)
    {
        ScriptedWriter* writer = QelNew<ScriptedWriter>(manager, id, &exporter->GetStatus());
        writer->SetIOSettings(exporter->GetIOSettings());
        ++Script().created;
        Script().settings = exporter->GetIOSettings();
        return writer;
    }

private:
    static TestWriterScript& Script() { return TestWriterScript::Get(); }
    static void Log(const char* call) { Script().log.emplace_back(call); }

    QelFile mFile;
    QelProgress* mProgress = nullptr;
    QelStatus mOwnStatus;
};

inline void* TestWriterFormatInfo(QelIOInfoRequest request, unsigned int)
{
    static const char* const kExtensions[] = {"twr", nullptr};
    static const char* const kDescriptions[] = {"Test writer (*.twr)", nullptr};
    if (request == kQelIOInfoExtensions) return const_cast<char**>(kExtensions);
    if (request == kQelIOInfoDescriptions) return const_cast<char**>(kDescriptions);
    return nullptr;
}

// Registers the scripted writer for "twr"; its id.
inline int RegisterTestWriter(QelManager* manager)
{
    int firstId = -1;
    int count = 0;
    manager->GetIOPluginRegistry()->RegisterWriter(&ScriptedWriter::Create, &TestWriterFormatInfo, &firstId, &count);
    return firstId;
}
