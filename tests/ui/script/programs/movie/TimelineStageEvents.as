package {
import flash.display.MovieClip;
import flash.display.Sprite;
import flash.events.Event;
import timeline.LibraryClip;

// Kids that a playing clip's timeline places and takes away tell a listener that captures on
// the clip that they reach and leave the stage, although they listen for nothing themselves; the
// clip taken off the stage by script (stopped) takes its Kid with it, and then hears nothing more. Each
// line is one exitFrame of the library clip ("first" placed on frame 1, "second" on frame 2,
// "first" removed on frame 3): the Kids that reached the stage, then those that left it.
public class TimelineStageEvents extends Sprite {
    private var clip:LibraryClip = new LibraryClip();
    private var added:Array = [];
    private var removed:Array = [];
    private var tick:int = 0;

    public function TimelineStageEvents() {
        clip.addEventListener(Event.ADDED_TO_STAGE, function (e:Event):void {
            if (e.target is MovieClip) added.push(e.target.name);
        }, true);
        clip.addEventListener(Event.REMOVED_FROM_STAGE, function (e:Event):void {
            if (e.target is MovieClip) removed.push(e.target.name);
        }, true);
        clip.addEventListener(Event.EXIT_FRAME, exited);
        addChild(clip);
        trace("on stage", added.join(", "));
        added = [];
    }

    private function exited(e:Event):void {
        ++tick;
        trace(tick, clip.currentFrame, clip.stage != null, "|", added.join(", "), "|", removed.join(", "));
        added = [];
        removed = [];
        if (tick == 4) {
            clip.stop();
            removeChild(clip);
        }
        if (tick == 6) clip.removeEventListener(Event.EXIT_FRAME, exited);
    }
}
}
