// Opens arbitrary bytes as an Alembic archive from memory and imports it into a scene, then reads
// every object's positions channel at its start and stop: whatever the groups, headers, samplings
// and samples say, the archive opens or fails with a reason, the import ends, no mesh names a point
// it does not have, and every read stays inside the file and the buffer the channel asked for.
#include "sdk/formats/cache/alembic/QelAlembicImporter.h"

#include "fuzz/FuzzSceneRead.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    static FuzzSceneRead read;
    {
        QelAlembicImporter importer(true);
        if (!importer.OpenFromMemory(data, size)) {
            FuzzCheck(!importer.GetOpenError().empty());
            return 0;
        }
        FuzzCheck(importer.ImportScene(read.scene));
        for (int i = 0; i < importer.GetObjectCount(); ++i) {
            const QelAlembicObject* wrapper = importer.GetHandle(i)->wrapper;
            int channel = -1;
            const std::string name = wrapper->GetObject().getFullName() + "[P]";
            FuzzCheck(importer.FindChannel(name.c_str(), channel));
            const int points = importer.GetChannelPointCount(channel);
            const int values = importer.GetChannelValuesPerPoint(channel);
            if (points <= 0 || values <= 0) continue;
            FuzzCheck(uint64_t(points) * 12 <= size);
            std::vector<float> buffer(size_t(points) * size_t(values));
            for (const QelTime& at : {wrapper->GetStartTime(), wrapper->GetStopTime()})
                importer.ReadChannelSample(channel, buffer.data(), unsigned(points), at);
        }
    }
    FuzzSceneRead::CheckNode(read.scene->GetRootNode(), 0, 1000);
    while (read.scene->GetSourceObjectCount<QelObject>() > read.members)
        read.scene->GetSourceObject<QelObject>(read.scene->GetSourceObjectCount<QelObject>() - 1)->Destroy();
    FuzzCheck(read.scene->GetRootNode()->GetChildCount() == 0);
    return 0;
}
