package {
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;

// Objects hear enterFrame in the order they first took a listener for it, whatever their places
// in the display list (a shape off the list among them); one that lets go of its last listener
// and takes one again goes to the end. Each line is a frame's order.
public class EnterFrameOrder extends MovieClip {
    private var heard:Array = [];
    private var frame:int = 0;
    private var a:Sprite = new Sprite();
    private var b:Sprite = new Sprite();
    private var c:Shape = new Shape();
    private var d:Sprite = new Sprite();
    private var bFirst:Function = tell("b");
    private var bSecond:Function = tell("b");

    public function EnterFrameOrder() {
        addChild(a);
        addChild(b);
        a.addChild(d);
        b.addEventListener(Event.ENTER_FRAME, bFirst);
        c.addEventListener(Event.ENTER_FRAME, tell("c"));
        addEventListener(Event.ENTER_FRAME, tell("root"));
        d.addEventListener(Event.ENTER_FRAME, tell("d"));
        a.addEventListener(Event.ENTER_FRAME, tell("a"));
        // A second listener keeps b's place.
        b.addEventListener(Event.ENTER_FRAME, bSecond);
        addEventListener(Event.EXIT_FRAME, onExitFrame);
    }

    private function tell(name:String):Function {
        return function (e:Event):void { heard.push(name); };
    }

    private function onExitFrame(e:Event):void {
        ++frame;
        trace(frame, heard.join(" "));
        heard = [];
        if (frame == 2) {
            b.removeEventListener(Event.ENTER_FRAME, bFirst);
            b.removeEventListener(Event.ENTER_FRAME, bSecond);
            b.addEventListener(Event.ENTER_FRAME, bFirst);
            // Reordering the display list changes nothing.
            swapChildren(a, b);
        }
        if (frame == 4) removeEventListener(Event.EXIT_FRAME, onExitFrame);
    }
}
}
