// A reader of the test format "scn" for the viewer's tests: what it imports is made by a builder
// the test sets before loading, so scenes reach the viewport the way files do (importer, reader,
// Viewport::Load and Prepare). Opening can be made to fail, reading to fail after the builder ran,
// and the read reports progress steps. The script is process-wide; tests reset it.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelProgress.h"
#include "sdk/io/QelReader.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <functional>
#include <string>
#include <utility>

namespace ViewerTest {

struct SceneSource {
    std::function<void(QelScene*)> build;
    bool openFails = false;
    bool readFails = false;
    // The read succeeds but reports damage (an invalid-file status with the failure text).
    bool readDamaged = false;
    std::string failure = "The scene source is broken";
    int progressSteps = 0;
    // Recorded.
    std::string openedPath;
    std::string extractionFolder;
    int reads = 0;

    static SceneSource& Get()
    {
        static SceneSource source;
        return source;
    }
    static void Reset() { Get() = SceneSource(); }
};

class SceneSourceReader final : public QelReader {
public:
    using QelReader::OpenFile;

    SceneSourceReader(QelManager* manager, int id, QelStatus* status) : QelReader(manager, id, status) {}

    bool OpenFile(const char* fileName) override
    {
        SceneSource& source = SceneSource::Get();
        source.openedPath = fileName ? fileName : "";
        if (source.openFails) {
            mStatus->SetCode(kQelStatusFailure, "%s", source.failure.c_str());
            return false;
        }
        mOpen = true;
        return true;
    }
    bool CloseFile() override
    {
        mOpen = false;
        return true;
    }
    bool IsFileOpen() override { return mOpen; }
    bool GetReadOptions(bool) override { return true; }
    bool GetStatistics(QelStatistics* statistics) override
    {
        const int steps = SceneSource::Get().progressSteps;
        if (steps <= 0) return false;
        QelFileStatistics counted;
        counted.AddItem("Step", steps);
        *statistics = counted;
        return true;
    }
    void SetProgressHandler(QelProgress* progress) override { mProgress = progress; }
    void SetExtractionFolder(const char* folder) override { SceneSource::Get().extractionFolder = folder ? folder : ""; }
    bool Read(QelDocument* document) override
    {
        SceneSource& source = SceneSource::Get();
        ++source.reads;
        auto* scene = document && document->GetClassId().Is(QelScene::ClassId) ? static_cast<QelScene*>(document)
                                                                                : nullptr;
        for (int i = 0; i < source.progressSteps && mProgress; ++i) mProgress->Update(1.0f, "Reading");
        if (scene && source.build) source.build(scene);
        if (source.readFails) {
            mStatus->SetCode(kQelStatusFailure, "%s", source.failure.c_str());
            return false;
        }
        if (source.readDamaged) mStatus->SetCode(kQelStatusInvalidFile, "%s", source.failure.c_str());
        return scene != nullptr;
    }

    static QelReader* Create(QelManager* manager, QelImporter* importer, int, int id)
    {
        auto* reader = QelNew<SceneSourceReader>(manager, id, &importer->GetStatus());
        if (reader) reader->SetIOSettings(importer->GetIOSettings());
        return reader;
    }

    static void* Info(QelIOInfoRequest request, unsigned int)
    {
        static const char* const kExtensions[] = {"scn", nullptr};
        static const char* const kDescriptions[] = {"Viewer test scene (*.scn)", nullptr};
        if (request == kQelIOInfoExtensions) return const_cast<char**>(kExtensions);
        if (request == kQelIOInfoDescriptions) return const_cast<char**>(kDescriptions);
        return nullptr;
    }

private:
    bool mOpen = false;
    QelProgress* mProgress = nullptr;
};

// Makes "*.scn" files load through the scene source in this manager.
inline void RegisterSceneSource(QelManager* manager)
{
    int firstId = -1, count = 0;
    manager->GetIOPluginRegistry()->RegisterReader(&SceneSourceReader::Create, &SceneSourceReader::Info, &firstId,
                                                   &count);
}

} // namespace ViewerTest
