// Loads arbitrary bytes from memory as a ULV database and reads it into a scene, with the options
// the input's size picks: whatever the chunks say, the read must end with a result (a failure with
// its status and no error left pending), never overrun, hang or build meshes that name points they
// do not have.
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"

#include "fuzz/FuzzSceneRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    static FuzzSceneRead read;
    read.settings->SetBoolProp(QelUlvReader::kReferenceNodeOption, size % 2 == 0);
    read.settings->SetBoolProp(QelUlvReader::kSmoothgroupOption, (size / 2) % 2 == 0);
    read.settings->SetBoolProp(QelUlvReader::kFilterOption, false);
    read.Read<QelUlvReader>(data, size, 2000, [] { FuzzCheck(!IsErrorPendingulv()); });
    return 0;
}
