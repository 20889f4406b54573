package {
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.errors.MemoryError;
import flash.events.Event;
import flash.text.TextField;

// Sprites, drawn shapes, text fields and bitmaps made in a loop and kept on the stage until the
// memory budget refuses one; then all of them let go and made again. The error is caught both
// times and the movie goes on to its next frame.
public class DisplayObjectsPastTheBudget extends Sprite {
    private var bits:BitmapData = new BitmapData(4, 4);

    private function fill():int {
        var made:int = 0;
        try {
            for (;;) {
                var o:DisplayObject;
                switch (made % 4) {
                case 0: o = new Sprite(); break;
                case 1:
                    var s:Shape = new Shape();
                    s.graphics.beginFill(0xff0000);
                    s.graphics.drawRect(0, 0, 10, 10);
                    o = s;
                    break;
                case 2:
                    var t:TextField = new TextField();
                    t.text = "x";
                    o = t;
                    break;
                default: o = new Bitmap(bits); break;
                }
                addChild(o);
                ++made;
            }
        } catch (e:Error) {
            trace("stopped by " + e.errorID + (e is MemoryError ? " MemoryError" : " " + e.name));
        }
        trace(numChildren == made ? "every object made is shown" : numChildren + " shown of " + made);
        return made;
    }

    public function DisplayObjectsPastTheBudget() {
        var first:int = fill();
        trace(first > 1000 ? "over a thousand made" : "only " + first + " made");
        while (numChildren > 0) removeChildAt(numChildren - 1);
        var second:int = fill();
        trace(second * 10 > first * 9 ? "as many made again" : second + " made again of " + first);
        addEventListener(Event.ENTER_FRAME, next);
    }

    private function next(e:Event):void {
        removeEventListener(Event.ENTER_FRAME, next);
        trace("next frame");
    }
}
}
