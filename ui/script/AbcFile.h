// AbcFile: one ABC block as read by AbcReader: versions, the constant pool, and the block's method
// signatures, metadata, traits, classes (instance records carrying their class side), scripts
// and method bodies, in block order. Every reference is an index, every string, double and
// namespace set a position inside the block's bytes, which whoever made the file keeps alive as
// long as the file. A file the reader accepted holds only indexes that name entries of their
// pools and tables; a rejected file holds what was read before the fault and is to be dropped.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/script/AbcConstPool.h"
#include "ui/script/AbcInstanceInfo.h"
#include "ui/script/AbcMetadata.h"
#include "ui/script/AbcMethodBody.h"
#include "ui/script/AbcMethodInfo.h"
#include "ui/script/AbcRecordList.h"
#include "ui/script/AbcScriptInfo.h"
#include "ui/script/AbcTrait.h"

#include <cstdint>

namespace Vantorium::Wqo {

class AbcFile : public RefCountBaseNTS<AbcFile, 338> {
public:
    // Empties the versions, the pools and every list; the name stays.
    void Clear();

    uint32_t BlockSize = 0;
    // The movie's URL and the DoABC tag's name, or the path of a file loaded by script.
    String Name;
    uint16_t MinorVersion = 0;
    uint16_t MajorVersion = 0;
    AbcConstPool ConstPool;
    AbcRecordList<AbcMethodInfo> Methods;
    AbcRecordList<AbcMetadata> Metadata;
    AbcRecordList<AbcTrait> Traits;
    AbcRecordList<AbcInstanceInfo> Instances;
    AbcRecordList<AbcScriptInfo> Scripts;
    AbcRecordList<AbcMethodBody> MethodBodies;
};

} // namespace Vantorium::Wqo
