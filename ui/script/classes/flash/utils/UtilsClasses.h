// The flash.utils classes that only describe the byte-stream vocabulary: the Endian constants and
// the IDataInput, IDataOutput and IExternalizable interfaces, whose rows carry no behaviour.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

#define ORV_UTILS_CLASS(Name)                                                                                          \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_UTILS_CLASS(Endian);
ORV_UTILS_CLASS(IDataInput);
ORV_UTILS_CLASS(IDataOutput);
ORV_UTILS_CLASS(IExternalizable);

#undef ORV_UTILS_CLASS

} // namespace Vantorium::Wqo
