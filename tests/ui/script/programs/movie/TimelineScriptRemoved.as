package {
import flash.display.DisplayObject;
import flash.display.Sprite;
import flash.events.Event;
import timeline.LibraryMover;

// A child that a script takes off a playing timeline stays off while the timeline moves what
// stands at its depth, keeps where it was, and comes back as a new object only when the timeline
// loops to the frame that places it; a child the script added stays through the timeline's steps
// and its gotos back. Each line is one exitFrame of the library clip (touched and kept at depths 1
// and 2 on frame 1, moved 10 pixels right on each later frame; frame 3 replaces kept).
public class TimelineScriptRemoved extends Sprite {
    private var mover:LibraryMover = new LibraryMover();
    private var extra:Sprite = new Sprite();
    private var taken:DisplayObject;
    private var was:Object = {};
    private var log:Array = [];
    private var tick:int = 0;

    // Each child as name@x, "=" when it is the object seen under that name before, "+" if not, in
    // name order (where a script-added child stands among timeline children is not at issue here).
    private function kids():String {
        var out:Array = [];
        for (var i:int = 0; i < mover.numChildren; ++i) {
            var d:DisplayObject = mover.getChildAt(i);
            out.push(d.name + "@" + d.x + (was[d.name] == d ? "=" : "+"));
            was[d.name] = d;
        }
        return out.sort().join(" ");
    }

    public function TimelineScriptRemoved() {
        extra.name = "extra";
        addChild(mover);
        mover.addEventListener(Event.EXIT_FRAME, exited);
        mover.addEventListener(Event.REMOVED, removed);
        taken = mover.touched;
        mover.removeChild(taken);
        trace("taken", log.join(" "), mover.numChildren, mover.getChildByName("touched"), kids());
        log = [];
    }

    private function removed(e:Event):void {
        log.push("removed " + e.target.name);
    }

    private function exited(e:Event):void {
        ++tick;
        trace(tick, mover.currentFrame, log.join(" "), "|", kids(), "|", taken.parent, taken.x,
              mover.getChildByName("touched") == null);
        log = [];
        if (tick == 1) mover.addChild(extra);
        if (tick == 5) {
            mover.removeEventListener(Event.REMOVED, removed);
            mover.gotoAndStop(3);
            trace("forward", mover.currentFrame, kids(), "|", mover.contains(extra));
            mover.gotoAndStop(1);
            trace("back", mover.currentFrame, kids(), "|", mover.contains(extra));
        }
        if (tick == 6) {
            mover.removeEventListener(Event.EXIT_FRAME, exited);
        }
    }
}
}
