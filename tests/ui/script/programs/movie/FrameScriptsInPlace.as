// mxmlc-flags: -frames.frame second FrameScriptsInPlace -frames.frame third FrameScriptsInPlace
package {
import flash.display.MovieClip;
import flash.events.Event;

// A script set for the frame a timeline stands on runs at the next frame pass, once, whether the
// frame had a script before or not: on the root stopped on its second frame and on a one-frame
// clip made by script. Set for the frame a playing timeline is leaving, it waits until the
// timeline comes back. Each line is one frame: e enterFrame, s/t/r/u/k a frame script, x exitFrame,
// each with the frame number it saw.
public class FrameScriptsInPlace extends MovieClip {
    private var tick:int = 0;
    private var lines:Array = [];
    private var kid:MovieClip = new MovieClip();

    public function FrameScriptsInPlace() {
        addFrameScript(0, note("s"), 1, stopper, 2, note("s"));
        kid.addFrameScript(0, tag("k1"));
        addChild(kid);
        addEventListener(Event.ENTER_FRAME, function (e:Event):void { lines.push("e" + currentFrame); });
        addEventListener(Event.EXIT_FRAME, exited);
    }

    private function note(name:String):Function {
        return function ():void { lines.push(name + currentFrame); };
    }

    private function tag(name:String):Function {
        return function ():void { lines.push(name); };
    }

    private function stopper():void {
        lines.push("s" + currentFrame);
        stop();
    }

    private function exited(e:Event):void {
        lines.push("x" + currentFrame);
        ++tick;
        trace(tick, lines.join(" "));
        lines = [];
        // Playing, on the first frame: the new script waits for the next loop.
        if (tick == 1) addFrameScript(0, note("r"));
        // Stopped on the second frame: replaced scripts of the root and of the clip run once.
        if (tick == 3) {
            addFrameScript(1, note("t"));
            kid.addFrameScript(0, tag("k2"));
        }
        // A frame without a script gets one, on the clip; the root's is taken away.
        if (tick == 5) {
            kid.addFrameScript(0, null);
            addFrameScript(1, null);
        }
        if (tick == 6) kid.addFrameScript(0, tag("k3"));
        if (tick == 8) {
            addFrameScript(2, note("u"));
            play();
        }
        if (tick == 10) removeEventListener(Event.EXIT_FRAME, exited);
    }
}
}
