package {
import flash.display.Sprite;
import flash.events.Event;
import timeline.LibraryClip;

// Children that a clip's own timeline takes away tell those who listen, although they listen for
// nothing themselves: "removed" goes up to the clip and on to the root, and "removedFromStage"
// reaches a sprite a script put inside the child, while it still has its stage. Each line is
// one exitFrame of the library clip ("first" leaves on frame 3, "second" when it loops to 1).
public class TimelineRemovals extends Sprite {
    private var clip:LibraryClip;
    private var tick:int = 0;
    private var log:Array = [];
    private var clipHeard:Function = function (e:Event):void { log.push("clip heard " + e.target.name + " " + e.eventPhase); };
    private var rootHeard:Function = function (e:Event):void { log.push("root heard " + e.target.name + " " + e.eventPhase); };

    private function inside(parent:Sprite, name:String):void {
        var s:Sprite = new Sprite();
        s.name = name;
        parent.addChild(s);
        s.addEventListener(Event.REMOVED_FROM_STAGE, function (e:Event):void {
            log.push(name + " left " + e.target.name + " " + (s.stage != null) + " " + e.eventPhase);
        });
        // "removed" goes up from the child that leaves, never down.
        s.addEventListener(Event.REMOVED, function (e:Event):void { log.push(name + " removed"); });
    }

    public function TimelineRemovals() {
        clip = new LibraryClip();
        inside(clip.first, "inner");
        addChild(clip);
        clip.addEventListener(Event.REMOVED, clipHeard);
        addEventListener(Event.REMOVED, rootHeard);
        clip.addEventListener(Event.EXIT_FRAME, exited);
    }

    private function exited(e:Event):void {
        ++tick;
        trace(tick, clip.currentFrame, log.join(", "));
        log = [];
        if (tick == 2) inside(clip.second, "deep");
        if (tick == 3) {
            // Nobody above listens now: the sprite inside still hears that it leaves the stage.
            clip.removeEventListener(Event.REMOVED, clipHeard);
            removeEventListener(Event.REMOVED, rootHeard);
        }
        if (tick == 4) {
            clip.stop();
            clip.removeEventListener(Event.EXIT_FRAME, exited);
        }
    }
}
}
