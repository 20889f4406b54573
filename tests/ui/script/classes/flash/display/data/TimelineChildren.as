package {
import flash.display.MovieClip;
import flash.events.Event;
import kids.Kid;

// The document class of a movie whose timeline places Kid instances (the test adds the sprite, the
// placements and the bindings around this program's bytecode): "first" and "second" on frame 1,
// "third" on frame 2. Each line tells who runs and what it sees, in order.
public class TimelineChildren extends MovieClip {
    public var first:Kid;
    public var second:Kid;
    public var third:Kid;

    public function TimelineChildren() {
        trace("document constructor", nameOf(first), nameOf(second), numChildren);
        addEventListener(Event.ADDED, function (e:Event):void {
            trace("document hears added of", e.target.name);
        });
        addFrameScript(0, function ():void {
            trace("document frame 1");
        }, 1, function ():void {
            trace("document frame 2", nameOf(third));
            stop();
        });
    }

    private static function nameOf(kid:Kid):String {
        return kid ? kid.name : "none";
    }
}
}
