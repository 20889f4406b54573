#include "sdk/io/formats/QelNativeReaderProbe.h"

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelReader.h"

namespace {

constexpr int kProbeNewestMajorVersion = 7;

// The importer's source, as a probe opens it.
struct ProbeSource {
    QelString fileName;
    QelFile* file = nullptr;
    QelStream* stream = nullptr;
    void* streamData = nullptr;

    bool Open(QelReader& reader) const
    {
        // Without the open flags: a probe only tells the version, and counting the objects or
        // reading the settings would parse the main section for a reader about to go.
        if (!fileName.IsEmpty()) return reader.OpenFile(fileName.Buffer(), 0);
        if (file) return reader.OpenFile(file);
        return reader.OpenStream(stream, streamData);
    }
};

// The major version the probe reads from the source; -1 when it cannot open it.
int ProbeMajorVersion(QelReader* probe, const ProbeSource& source)
{
    if (!probe || !source.Open(*probe)) return -1;
    int major = 0;
    int minor = 0;
    int revision = 0;
    probe->GetVersion(major, minor, revision);
    probe->CloseFile();
    return major;
}

} // namespace

QelReader* QelCreateNativeReader(const QelNativeReaderMakers& makers, QelManager* manager, QelImporter* importer,
                                 int id)
{
    if (!importer) return nullptr;
    QelStatus* status = &importer->GetStatus();
    ProbeSource source;
    source.fileName = importer->GetFileName();
    if (source.fileName.IsEmpty()) {
        source.file = importer->GetFile();
        if (!source.file) {
            source.stream = importer->GetStream();
            source.streamData = importer->GetStreamData();
        }
    }
    if (source.fileName.IsEmpty() && !source.file && !source.stream)
        return makers.version7 ? makers.version7(manager, importer, id, status) : nullptr;

    struct Candidate {
        QelNativeReaderMaker make;
        bool (*fits)(int major);
    };
    const Candidate candidates[] = {
        {makers.version5, [](int major) { return major < 6; }},
        {makers.version6, [](int major) { return major == 6; }},
        {makers.version7, [](int major) { return major == kProbeNewestMajorVersion; }},
    };
    int newerMajor = 0;
    for (const Candidate& candidate : candidates) {
        if (!candidate.make) continue;
        QelReader* probe = candidate.make(manager, importer, id, status);
        const int major = ProbeMajorVersion(probe, source);
        QelDelete(probe);
        if (major > kProbeNewestMajorVersion) newerMajor = major;
        if (major < 0 || !candidate.fits(major)) continue;
        // A probe that could not open the source may have said so; the match stands.
        status->Clear();
        return candidate.make(manager, importer, id, status);
    }
    if (newerMajor > 0)
        status->SetCode(kQelStatusInvalidFileVersion, "QEL File version %d is not supported in this product",
                        newerMajor);
    return nullptr;
}
