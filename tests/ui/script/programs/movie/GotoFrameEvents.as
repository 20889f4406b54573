// mxmlc-flags: -frames.frame two GotoFrameEvents -frames.frame three GotoFrameEvents -frames.frame four GotoFrameEvents
package {
import flash.display.MovieClip;
import flash.events.Event;

// Gotos made while the frame's queued work runs (frame scripts, the exitFrame listener) on a root
// of four frames: the target frame's script runs when the running one returns, still ahead of the
// frame's exitFrame, and the frame ends with its exitFrame, whatever frame it ends on; a goto in
// the exitFrame listener has its script run right after it. Each line is one exitFrame: e
// enterFrame, k the child's enterFrame, c frameConstructed, s a frame script, x exitFrame, each
// with the frame number it saw, then how often each frame script ran.
public class GotoFrameEvents extends MovieClip {
    private var tick:int = 0;
    private var log:Array = [];
    private var visits:Array = [0, 0, 0, 0];

    public function GotoFrameEvents() {
        addFrameScript(0, one, 1, two, 2, three, 3, four);
        addEventListener(Event.ENTER_FRAME, function (e:Event):void { log.push("e" + currentFrame); });
        addEventListener(Event.FRAME_CONSTRUCTED, function (e:Event):void { log.push("c" + currentFrame); });
        addEventListener(Event.EXIT_FRAME, exited);
        var kid:MovieClip = new MovieClip();
        kid.addEventListener(Event.ENTER_FRAME, function (e:Event):void { log.push("k"); });
        kid.addEventListener(Event.ADDED, function (e:Event):void { log.push("added"); });
        kid.addEventListener(Event.ADDED_TO_STAGE, function (e:Event):void { log.push("addedToStage"); });
        addChild(kid);
        trace("constructor", log.join(" "));
        log = [];
    }

    private function one():void {
        visits[0]++;
        log.push("s1");
        if (visits[0] == 1) {
            gotoAndStop(3);
            log.push("goto " + currentFrame);
        }
    }

    private function two():void {
        visits[1]++;
        log.push("s2");
    }

    private function three():void {
        visits[2]++;
        log.push("s3");
        if (visits[2] == 1) {
            gotoAndPlay("two");
            log.push("goto " + currentFrame);
        }
        if (visits[2] == 2) {
            gotoAndStop(3);
            log.push("same " + currentFrame);
        }
    }

    private function four():void {
        visits[3]++;
        log.push("s4");
        if (visits[3] == 1) {
            prevFrame();
            log.push("prev " + currentFrame);
        }
    }

    private function exited(e:Event):void {
        log.push("x" + currentFrame);
        ++tick;
        trace(tick, log.join(" "), visits.join(","));
        log = [];
        if (tick == 2) play();
        if (tick == 4) {
            gotoAndPlay(4);
            trace("exitFrame goto", currentFrame, log.length);
        }
        if (tick == 6) {
            nextFrame();
            trace("exitFrame next", currentFrame, log.length);
        }
        if (tick == 8) {
            stop();
            removeEventListener(Event.EXIT_FRAME, exited);
        }
    }
}
}
