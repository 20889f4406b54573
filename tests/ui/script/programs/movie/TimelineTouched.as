package {
import flash.display.MovieClip;
import flash.display.Sprite;
import timeline.LibraryMover;

// Timeline children that a script has moved keep where the script put them while the timeline
// moves their siblings, going forward and going back; going back keeps every child that stands
// in the target frame as it was placed (the same object) and makes anew those the timeline had
// taken away; a child the timeline took away keeps its last place and name off the list.
public class TimelineTouched extends Sprite {
    private var mover:LibraryMover = new LibraryMover();
    private var was:Object = {};

    // Each child as name@x, "=" when it is the object seen under that name before, "+" if not.
    private function kids(what:String):void {
        var out:Array = [];
        for (var i:int = 0; i < mover.numChildren; ++i) {
            var d:MovieClip = MovieClip(mover.getChildAt(i));
            out.push(d.name + "@" + d.x + (was[d.name] == d ? "=" : "+"));
            was[d.name] = d;
        }
        trace(what, mover.currentFrame, out.join(" "), mover.touched == was["touched"], mover.kept == was["kept"]);
    }

    public function TimelineTouched() {
        addChild(mover);
        mover.stop();
        kids("placed");
        var first:MovieClip = mover.kept;
        mover.touched.x = 100;
        mover.gotoAndStop(2);
        kids("forward");
        mover.gotoAndStop(1);
        kids("back one");
        mover.gotoAndStop(3);
        kids("to the last");
        trace("taken away", first.parent, first.name, first.x, first.stage);
        mover.gotoAndStop(1);
        kids("back to the first");
        mover.gotoAndStop(2);
        kids("forward again");
        mover.kept.y = 5;
        mover.nextFrame();
        kids("next");
        mover.prevFrame();
        kids("previous");
        mover.gotoAndStop(1);
        kids("first");
    }
}
}
