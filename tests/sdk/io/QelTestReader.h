// A scripted reader for the framework tests. What it answers is set in a process-wide script
// before the importer creates it; what the importer asked of it is recorded in the script's log.
// Two formats are offered for registration: "tst" (ordinary) and "ntv" (marked native).
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelProgress.h"
#include "sdk/io/QelReader.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"

#include <string>
#include <utility>
#include <vector>

struct TestReaderScript {
    bool openSucceeds = true;
    const char* openFailure = "Unable to open the test file";
    bool readSucceeds = true;
    bool readOptionsSucceed = true;
    bool supportsStreams = false;
    int major = 0, minor = 0, revision = 0;
    bool reportsVersion = false;
    int timeMode = 0;
    std::vector<std::pair<std::string, int>> statistics;
    bool reportsAxis = false;
    QelAxisSystem axis;
    QelSystemUnit unit;
    bool reportsResolution = false;
    // Objects the read makes (named Object0, Object1, ...), one progress unit each.
    int objectCount = 0;
    // Takes described by name, and a scene-information title, for GetReadOptions.
    std::vector<std::string> takes;
    const char* sceneInfoTitle = nullptr;
    // Called in Read before the objects are made (a test can watch the importer from there).
    void (*duringRead)(void* data) = nullptr;
    void* duringReadData = nullptr;

    // Recorded.
    std::vector<std::string> log;
    QelProgress* progress = nullptr;
    std::string extractionFolder;
    std::string openedPath;
    int openFlags = -1;
    int created = 0;
    int subIndex = -1;
    QelIOSettings* settings = nullptr;

    static TestReaderScript& Get()
    {
        static TestReaderScript script;
        return script;
    }
    static void Reset() { Get() = TestReaderScript(); }
};

class ScriptedReader : public QelReader {
public:
    using QelReader::OpenFile;

    ScriptedReader(QelManager* manager, int id, QelStatus* status) : QelReader(manager, id, status) {}
    ~ScriptedReader() override
    {
        if (mSceneInfo) mSceneInfo->Destroy();
        for (int i = 0; i < mTakes.GetCount(); ++i) QelDelete(mTakes[i]);
        mTakes.Clear();
        Log("destroyed");
    }

    bool GetVersion(int& major, int& minor, int& revision) override
    {
        Log("GetVersion");
        if (!Script().reportsVersion) return QelReader::GetVersion(major, minor, revision);
        major = Script().major;
        minor = Script().minor;
        revision = Script().revision;
        return true;
    }
    bool OpenFile(const char* fileName, int flags) override
    {
        Script().openFlags = flags;
        return QelReader::OpenFile(fileName, flags);
    }
    bool OpenStream(QelStream*, void*) override
    {
        Log("OpenStream");
        return Opened();
    }
    bool OpenFile(const char* fileName) override
    {
        Log("OpenFile");
        Script().openedPath = fileName ? fileName : "";
        if (Opened() && Script().reportsResolution) {
            SetDefaultRenderResolution("Producer Perspective", "Custom", 640.0, 480.0);
            SetDefaultRenderResolution("Ignored", "Ignored", 1.0, 1.0);
        }
        return mOpen;
    }
    bool CloseFile() override
    {
        Log("CloseFile");
        mOpen = false;
        return true;
    }
    bool IsFileOpen() override { return mOpen; }
    bool GetReadOptions(bool) override
    {
        Log("GetReadOptions");
        for (int i = 0; i < mTakes.GetCount(); ++i) QelDelete(mTakes[i]);
        mTakes.Clear();
        for (const std::string& name : Script().takes) {
            QelTakeInfo* take = QelNew<QelTakeInfo>();
            take->mName = name.c_str();
            mTakes.Add(take);
        }
        if (Script().sceneInfoTitle && !mSceneInfo) {
            mSceneInfo = QelDocumentInfo::Create(mManager, "FileInfo");
            mSceneInfo->Title = Script().sceneInfoTitle;
        }
        return Script().readOptionsSucceed;
    }
    bool Read(QelDocument* document) override
    {
        Log("Read");
        if (Script().duringRead) Script().duringRead(Script().duringReadData);
        if (!document || !Script().readSucceeds) {
            mStatus->SetCode(kQelStatusFailure, "The test file is broken");
            return false;
        }
        QelScene* scene = document->GetClassId().Is(QelScene::ClassId) ? static_cast<QelScene*>(document) : nullptr;
        for (int i = 0; i < Script().objectCount; ++i) {
            if (mProgress && mProgress->IsStopped()) {
                mStatus->SetCode(kQelStatusFailure, "Import cancelled");
                return false;
            }
            const std::string name = "Object" + std::to_string(i);
            if (scene) {
                QelNode* node = QelNode::CreateInContainer(scene, name.c_str());
                scene->GetRootNode()->AddChild(node);
            }
            if (mProgress) mProgress->Update(1.0f, name.c_str());
        }
        return true;
    }
    bool GetAxisInfo(QelAxisSystem* axis, QelSystemUnit* unit) override
    {
        Log("GetAxisInfo");
        if (!Script().reportsAxis) return QelReader::GetAxisInfo(axis, unit);
        *axis = Script().axis;
        *unit = Script().unit;
        return true;
    }
    bool GetStatistics(QelStatistics* statistics) override
    {
        Log("GetStatistics");
        if (Script().statistics.empty()) return false;
        QelFileStatistics counted;
        for (const auto& item : Script().statistics) counted.AddItem(item.first.c_str(), item.second);
        *statistics = counted;
        return true;
    }
    bool GetTimeMode(int& timeMode) override
    {
        Log("GetTimeMode");
        timeMode = Script().timeMode;
        return timeMode != 0;
    }
    QelDocumentInfo* GetSceneInfo() override { return mSceneInfo; }
    QelArray<QelTakeInfo*>* GetTakeInfo() override { return &mTakes; }
    void SetProgressHandler(QelProgress* progress) override
    {
        Log("SetProgressHandler");
        mProgress = progress;
        Script().progress = progress;
    }
    void SetExtractionFolder(const char* folder) override { Script().extractionFolder = folder; }
    bool SupportsStreams() override { return Script().supportsStreams; }

    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id)
    {
        ScriptedReader* reader = QelNew<ScriptedReader>(manager, id, &importer->GetStatus());
        reader->SetIOSettings(importer->GetIOSettings());
        ++Script().created;
        Script().subIndex = subIndex;
        Script().settings = importer->GetIOSettings();
        return reader;
    }

private:
    static TestReaderScript& Script() { return TestReaderScript::Get(); }
    static void Log(const char* call) { Script().log.emplace_back(call); }
    bool Opened()
    {
        mOpen = Script().openSucceeds;
        if (!mOpen) mStatus->SetCode(kQelStatusFailure, "%s", Script().openFailure);
        return mOpen;
    }

    bool mOpen = false;
    QelProgress* mProgress = nullptr;
    QelArray<QelTakeInfo*> mTakes;
    QelDocumentInfo* mSceneInfo = nullptr;
};

inline void* TestFormatInfo(QelIOInfoRequest request, unsigned int)
{
    static const char* const kExtensions[] = {"tst", nullptr};
    static const char* const kDescriptions[] = {"Test (*.tst)", nullptr};
    if (request == kQelIOInfoExtensions) return const_cast<char**>(kExtensions);
    if (request == kQelIOInfoDescriptions) return const_cast<char**>(kDescriptions);
    return nullptr;
}

inline void* NativeTestFormatInfo(QelIOInfoRequest request, unsigned int)
{
    static const char* const kExtensions[] = {"ntv", nullptr};
    static const char* const kDescriptions[] = {"Native test (*.ntv)", nullptr};
    static const bool kNative = true;
    if (request == kQelIOInfoExtensions) return const_cast<char**>(kExtensions);
    if (request == kQelIOInfoDescriptions) return const_cast<char**>(kDescriptions);
    if (request == kQelIOInfoNativeFlag) return const_cast<bool*>(&kNative);
    return nullptr;
}

// Registers a format with the scripted reader; its id.
inline int RegisterTestReader(QelManager* manager, QelIOInfoFunc info = &TestFormatInfo)
{
    int firstId = -1;
    int count = 0;
    manager->GetIOPluginRegistry()->RegisterReader(&ScriptedReader::Create, info, &firstId, &count);
    return firstId;
}
