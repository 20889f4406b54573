// The registrations of the flash.media classes. The player plays no sound and reads no camera or
// microphone: every member converts its arguments, writes its "not implemented" warning and
// answers a neutral value. Only Camera is in the class table; the other classes' records serve as
// argument types of other classes (a display object's soundTransform) and scripts cannot name them.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

#define ORV_DECLARE_MEDIA_CLASS(Name)                                                                                  \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_DECLARE_MEDIA_CLASS(Camera);
ORV_DECLARE_MEDIA_CLASS(Microphone);
ORV_DECLARE_MEDIA_CLASS(Sound);
ORV_DECLARE_MEDIA_CLASS(SoundChannel);
ORV_DECLARE_MEDIA_CLASS(SoundMixer);
ORV_DECLARE_MEDIA_CLASS(SoundTransform);
ORV_DECLARE_MEDIA_CLASS(ID3Info);
ORV_DECLARE_MEDIA_CLASS(SoundLoaderContext);

#undef ORV_DECLARE_MEDIA_CLASS

} // namespace Vantorium::Wqo
