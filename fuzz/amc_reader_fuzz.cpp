// Reads arbitrary bytes as an Acclaim motion file against a small skeleton an ASF import left in
// the options: header keywords, frame numbers and bone lines end with a result and a status.
#include "sdk/formats/motion/QelAcclaimPlugins.h"

#include "fuzz/FuzzMotionReader.h"

namespace {

constexpr char kSkeleton[] = ":name fuzz\n:units\n  length 1\n:root\n  order TX TY TZ RX RY RZ\n"
                             ":bonedata\n  begin\n    name hip\n    direction 0 1 0\n    length 1\n"
                             "    dof rx ry rz\n  end\n  begin\n    name knee\n    direction 0 1 0\n"
                             "    length 1\n    dof tx rz\n  end\n:hierarchy\n  begin\n    hip knee\n  end\n";

FuzzScratch& Scratch()
{
    static FuzzScratch scratch("amcfuzz.", "input.amc");
    return scratch;
}

void LoadSkeleton(QelManager* manager, QelIOSettings* settings)
{
    const std::string path = Scratch().PathOf("skeleton.asf");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FuzzCheck(file != nullptr);
    FuzzCheck(std::fwrite(kSkeleton, 1, sizeof kSkeleton - 1, file) == sizeof kSkeleton - 1);
    std::fclose(file);
    QelScene* holder = QelScene::Create(manager, "Skeleton");
    QelStatus status;
    QelAsfReader reader(manager, 0, &status);
    reader.SetIOSettings(settings);
    FuzzCheck(reader.OpenFile(path.c_str()) && reader.GetReadOptions(false) && reader.Read(holder));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzMotionRead<QelAmcReader>(data, size, Scratch(), 7, &LoadSkeleton);
    return 0;
}
