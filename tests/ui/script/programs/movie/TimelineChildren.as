package {
import flash.display.DisplayObject;
import flash.display.MovieClip;
import flash.display.Sprite;
import flash.events.Event;
import timeline.LibraryClip;

// Children that a clip's own timeline places and removes (the clip comes from a library movie):
// their names bind the clip's members and unbind when the timeline takes them away; a removed
// child that listens hears removed (going up to the clip) and removedFromStage after the frame's
// enterFrame, while the clip still reads as its parent. Each line is one exitFrame of the clip:
// e enterFrame with the frame number, the events, x exitFrame; then the children and members.
public class TimelineChildren extends Sprite {
    private var clip:LibraryClip;
    private var first:MovieClip;
    private var tick:int = 0;
    private var log:Array = [];

    private function kids():String {
        var out:Array = [];
        for (var i:int = 0; i < clip.numChildren; ++i) {
            var d:DisplayObject = clip.getChildAt(i);
            out.push(d is MovieClip ? d.name + "@" + d.x : "box@" + d.y);
        }
        return out.join(",");
    }

    public function TimelineChildren() {
        clip = new LibraryClip();
        first = clip.first;
        trace("made", clip.totalFrames, clip.currentLabel, kids(), clip.getChildByName("first") == first, clip.second);
        first.addEventListener(Event.REMOVED, function (e:Event):void {
            log.push("removed " + e.target.name + " " + e.eventPhase + " " + (first.parent == clip) + " " + clip.numChildren);
        });
        first.addEventListener(Event.REMOVED_FROM_STAGE, function (e:Event):void {
            log.push("removedFromStage " + e.target.name + " " + (first.stage != null));
        });
        clip.addEventListener(Event.REMOVED, function (e:Event):void { log.push("clip heard " + e.target.name + " " + e.eventPhase); });
        clip.addEventListener(Event.ADDED, function (e:Event):void {
            log.push("added " + (e.target == clip ? "clip" : e.target.name) + " " + e.eventPhase);
        });
        clip.addEventListener(Event.ENTER_FRAME, function (e:Event):void { log.push("e" + clip.currentFrame); });
        clip.addEventListener(Event.EXIT_FRAME, exited);
        addChild(clip);
        trace("on stage", log.join(" "));
        log = [];
    }

    private function exited(e:Event):void {
        log.push("x" + clip.currentFrame);
        ++tick;
        trace(tick, log.join(" "), "|", kids(), "|", clip.first == first, clip.first == null, clip.second == null,
              first.parent == null);
        log = [];
        if (tick == 4) {
            clip.stop();
            clip.removeEventListener(Event.EXIT_FRAME, exited);
        }
    }
}
}
