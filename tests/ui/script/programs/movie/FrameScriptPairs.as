package {
import flash.display.MovieClip;
import flash.display.Sprite;
import timeline.LibraryClip;

// addFrameScript takes any number of frame and function pairs, as the authoring tool writes one
// call for every scripted frame of a timeline: a call with more pairs than a few dozen is taken
// whole, the last pair for a frame wins and pairs past the last frame are left out. Each line is
// a frame the three-frame library clip goes to and the scripts that ran there.
public class FrameScriptPairs extends Sprite {
    private var clip:LibraryClip = new LibraryClip();
    private var ran:Array = [];

    private function note(name:String):Function {
        return function ():void { ran.push(name); };
    }

    public function FrameScriptPairs() {
        trace("length", clip.addFrameScript.length);
        // 40 pairs for frames 0 to 4 in turn (3 and 4 are past the end), then null for the frame
        // the clip stands on, so that nothing runs before it moves.
        var pairs:Array = [];
        for (var i:int = 0; i < 40; ++i) pairs.push(i % 5, note("p" + i));
        pairs.push(0, null);
        try {
            clip.addFrameScript.apply(clip, pairs);
            trace("pairs", pairs.length);
        } catch (e:Error) {
            trace("pairs", e);
        }
        for each (var frame:int in [2, 3, 1, 3]) {
            clip.gotoAndStop(frame);
            trace(clip.currentFrame, ran.join(" "));
            ran = [];
        }
    }
}
}
