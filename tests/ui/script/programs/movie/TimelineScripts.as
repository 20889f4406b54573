// mxmlc-flags: -frames.frame second TimelineScripts -frames.frame third TimelineScripts
package {
import flash.display.FrameLabel;
import flash.display.MovieClip;
import flash.events.Event;

// Frame scripts of a three-frame root ("second" and "third" labelled) among the frame events:
// a script replaced before its frame comes, one taken away with null, pairs past the last frame
// ignored, and a stopped timeline that hears its frame events but does not rerun its script.
// Each line is one frame: e enterFrame, c frameConstructed, s/t a frame script, x exitFrame,
// each with the frame number it saw.
public class TimelineScripts extends MovieClip {
    private var tick:int = 0;
    private var lines:Array = [];

    public function TimelineScripts() {
        addFrameScript(0, one, 1, two, 2, three, 3, three, 1);
        addEventListener(Event.ENTER_FRAME, entered);
        addEventListener(Event.FRAME_CONSTRUCTED, constructed);
        addEventListener(Event.EXIT_FRAME, exited);
        var labels:Array = [];
        for each (var l:FrameLabel in currentLabels) labels.push(l.name + "@" + l.frame);
        trace("labels", labels.join(" "), currentLabel, currentFrameLabel, currentFrame, totalFrames);
    }

    private function one():void { lines.push("s" + currentFrame); }
    private function two():void { lines.push("s" + currentFrame); }
    private function twoAgain():void { lines.push("t" + currentFrame, currentLabel, currentFrameLabel); }
    private function three():void { lines.push("s" + currentFrame); }
    private function entered(e:Event):void { lines.push("e" + currentFrame); }
    private function constructed(e:Event):void { lines.push("c" + currentFrame); }

    private function exited(e:Event):void {
        lines.push("x" + currentFrame);
        ++tick;
        trace(tick, lines.join(" "));
        lines = [];
        if (tick == 1) addFrameScript(1, twoAgain);
        if (tick == 3) addFrameScript(1, null);
        if (tick == 4) stop();
        if (tick == 6) play();
        if (tick == 8) {
            removeEventListener(Event.ENTER_FRAME, entered);
            removeEventListener(Event.FRAME_CONSTRUCTED, constructed);
            removeEventListener(Event.EXIT_FRAME, exited);
        }
    }
}
}
