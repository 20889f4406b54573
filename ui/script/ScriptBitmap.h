// ScriptBitmap: the peer of a bitmap object. Its class is always flash.display.Bitmap, whatever a
// symbol binding says: the image's own class is the BitmapData's.
#pragma once

#include "ui/script/ScriptDisplayObject.h"

namespace Vantorium::Wqo {

class ScriptBitmap : public ScriptDisplayObject {
public:
    using ScriptDisplayObject::ScriptDisplayObject;
    const char* GetDefaultClassName() const override { return "flash.display.Bitmap"; }
};

} // namespace Vantorium::Wqo
