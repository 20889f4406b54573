// Reads arbitrary bytes from memory as a DXF drawing into a scene, in the mode (by layer, entity or
// block) and with the weld setting the input's size picks: whatever the pairs say, the read must
// end with a result (a failure with its status), never overrun, hang or build meshes that name
// points they do not have.
#include "sdk/formats/dxf/QelDxfReader.h"

#include "fuzz/FuzzSceneRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    static FuzzSceneRead read;
    read.settings->SetEnumProp(QelDxfReader::kObjectDerivationOption, int(size % 3));
    read.settings->SetBoolProp(QelDxfReader::kWeldVerticesOption, (size / 3) % 2 == 0);
    // Insertions nest 32 deep at most, below the reference node.
    read.Read<QelDxfReader>(data, size, 40, [] {});
    return 0;
}
