// The small flash.display classes of the drawing API and of bitmaps: the enumerations whose class
// constants name what Graphics, BitmapData and Bitmap accept, the IBitmapDrawable interface and
// the shader classes, which exist as names only.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

#define ORV_DRAWING_CLASS(Name)                                                                                        \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_DRAWING_CLASS(BitmapDataChannel);
ORV_DRAWING_CLASS(CapsStyle);
ORV_DRAWING_CLASS(GradientType);
ORV_DRAWING_CLASS(InterpolationMethod);
ORV_DRAWING_CLASS(JointStyle);
ORV_DRAWING_CLASS(LineScaleMode);
ORV_DRAWING_CLASS(PixelSnapping);
ORV_DRAWING_CLASS(SpreadMethod);
ORV_DRAWING_CLASS(IBitmapDrawable);
ORV_DRAWING_CLASS(Shader);
ORV_DRAWING_CLASS(ShaderData);

#undef ORV_DRAWING_CLASS

// The registration of an enumeration class whose constants are Members::Constants.
#define ORV_DRAWING_ENUMERATION(Name, Members)                                                                         \
    const ClassRegistration Name##Class::Registration                                                                  \
    {                                                                                                                  \
        &Name##Class::TypeDesc, Members::Factory, 0, uint8_t(std::size(Members::Constants)), 0, 0, nullptr,            \
            Members::ConstantSlots.Rows, nullptr, nullptr                                                              \
    }

} // namespace Vantorium::Wqo
