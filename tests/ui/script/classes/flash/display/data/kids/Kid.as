package kids {
import flash.display.MovieClip;
import flash.events.Event;

// A timeline child: its constructor reports its parent and whether the parent's member already
// names it; it hears its own added events and plays its frame script.
public class Kid extends MovieClip {
    public function Kid() {
        trace("kid constructor", name, parent != null, stage != null, parent != null && Object(parent)[name] == this);
        addEventListener(Event.ADDED, function (e:Event):void {
            trace("kid added", name, e.target == e.currentTarget);
        });
        addEventListener(Event.ADDED_TO_STAGE, function (e:Event):void {
            trace("kid addedToStage", name);
        });
        addFrameScript(0, function ():void {
            trace("kid frame 1", name);
        });
    }
}
}
