package {
import flash.display.DisplayObject;
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;

// Frame broadcasts reach every object that listens, on the list or off it: clips, sprites and
// shapes taken off by removeChild or removeChildAt (with what they hold), ones never added, and
// ones added back. Each line is one frame: the objects that heard enterFrame, frameConstructed
// and exitFrame.
public class RemovedBroadcasts extends Sprite {
    private var heard:Object = {};
    private var frame:int = 0;
    private var all:Array = [];
    private var removed:Array = [];

    public function RemovedBroadcasts() {
        for each (var kind:Class in [MovieClip, Sprite, Shape]) {
            for each (var how:String in ["removed", "removedAt", "never", "kept", "again"]) {
                var o:DisplayObject = new kind();
                o.name = String(kind).substr(7, 2) + "-" + how;
                listen(o);
                if (how != "never") addChild(o);
                if (how == "removed" || how == "removedAt" || how == "again") removed.push(o);
            }
        }
        // A sprite inside a removed sprite goes with it.
        var inner:Sprite = new Sprite();
        inner.name = "inner";
        listen(inner);
        Sprite(removed[4]).addChild(inner);
        addEventListener(Event.EXIT_FRAME, step);
    }

    private function listen(o:DisplayObject):void {
        all.push(o);
        for each (var type:String in [Event.ENTER_FRAME, Event.FRAME_CONSTRUCTED, Event.EXIT_FRAME])
            o.addEventListener(type, hear);
    }

    private function hear(e:Event):void {
        const name:String = DisplayObject(e.target).name;
        heard[name] = (heard[name] || "") + e.type.charAt(0) + e.type.charAt(e.type.length - 1);
    }

    private function step(e:Event):void {
        ++frame;
        var line:Array = [];
        for each (var o:DisplayObject in all) line.push(o.name + ":" + (heard[o.name] || "-"));
        trace(frame, line.join(" "));
        heard = {};
        if (frame == 1) {
            for each (o in removed) {
                if (o.name.indexOf("removedAt") > 0) removeChildAt(getChildIndex(o));
                else removeChild(o);
            }
        }
        if (frame == 2) {
            for each (o in removed) if (o.name.indexOf("again") > 0) addChild(o);
        }
        if (frame == 4) removeEventListener(Event.EXIT_FRAME, step);
    }
}
}
