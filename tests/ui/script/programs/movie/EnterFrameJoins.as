package {
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;

// Objects that take enterFrame from the next frame on, however they came: a shape off the display
// list given its listener in the document's constructor, and, made between two frames, a sprite
// that listens in its own constructor and is added to the document, and a sprite off the list
// given its listener afterwards. The counts are read at the fourth frame's exitFrame.
public class EnterFrameJoins extends MovieClip {
    private var frames:int = 0;
    private var counts:Object = {shape: 0, kid: 0, loose: 0};
    // Held, so that no collection takes them.
    private var shape:Shape = new Shape();
    private var loose:Sprite = new Sprite();

    public function EnterFrameJoins() {
        shape.addEventListener(Event.ENTER_FRAME, counter("shape"));
        addEventListener(Event.ENTER_FRAME, onEnterFrame);
        addEventListener(Event.EXIT_FRAME, onExitFrame);
    }

    private function counter(name:String):Function {
        return function (e:Event):void { ++counts[name]; };
    }

    private function onEnterFrame(e:Event):void {
        ++frames;
    }

    private function onExitFrame(e:Event):void {
        if (frames == 1 && !counts.made) {
            counts.made = true;
            addChild(new Kid(counter("kid")));
            loose.addEventListener(Event.ENTER_FRAME, counter("loose"));
            trace("made at frame", frames);
        }
        if (frames != 4) return;
        trace("frames", frames, "shape", counts.shape, "kid", counts.kid, "loose", counts.loose);
        removeEventListener(Event.ENTER_FRAME, onEnterFrame);
        removeEventListener(Event.EXIT_FRAME, onExitFrame);
    }
}
}

import flash.display.Sprite;
import flash.events.Event;

class Kid extends Sprite {
    public function Kid(listener:Function) {
        addEventListener(Event.ENTER_FRAME, listener);
    }
}
