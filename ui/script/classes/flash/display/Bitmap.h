// flash.display.Bitmap: the display object that shows a BitmapData. The script object keeps the
// BitmapData and two display options; its player object (BitmapObject) draws the BitmapData's
// image and is rebuilt whenever one of them changes.
#pragma once

#include "ui/script/classes/flash/display/DisplayObject.h"

namespace Vantorium::Wqo {

class ImageResource;

namespace instance {

class BitmapData;

class Bitmap : public DisplayObject {
public:
    enum : int32_t { Snap_Never = 0, Snap_Always = 1, Snap_Auto = 2 };

    Bitmap(ScriptCycleCollector* collector, ScriptTraits* traits) : DisplayObject(collector, traits) {}

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // Bitmap(bitmapData = null, pixelSnapping = "auto", smoothing = false) after the binding.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    DisplayObjectBase* CreateStageObject() override;

    BitmapData* GetBitmapData() const;
    void SetBitmapData(BitmapData* data);
    // The image the player object shows: the BitmapData's (made on demand), or null.
    ImageResource* GetImageResource() const;
    // Hands the image and the options to the player object.
    void Rebuild();
    // A class bound to an exported image shows it through a BitmapData of its own.
    void LinkClassImage();

    ScriptPtr<ScriptObject> Data;
    int32_t PixelSnapping = Snap_Never;
    bool Smoothing = true;
};

} // namespace instance

struct BitmapClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.Bitmap";
};

} // namespace Vantorium::Wqo
