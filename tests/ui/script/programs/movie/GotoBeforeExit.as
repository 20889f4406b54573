// mxmlc-flags: -frames.frame two GotoBeforeExit -frames.frame three GotoBeforeExit
package {
import flash.display.MovieClip;
import flash.events.Event;

// A goto made by an enterFrame listener of a three-frame root: the frame it lands on has its
// script run before the frame's exitFrame, which comes when all of the frame's scripts have run;
// the frame left behind runs none. Each line is one frame, printed when the next one enters: the
// frames whose scripts ran, then the last exitFrame's frame, + when that frame's script had run.
public class GotoBeforeExit extends MovieClip {
    private var tick:int = 0;
    private var ran:Array = [];
    private var lastExit:String = "";

    public function GotoBeforeExit() {
        addFrameScript(0, script, 1, script, 2, script);
        addEventListener(Event.ENTER_FRAME, entered);
        addEventListener(Event.EXIT_FRAME, exited);
    }

    private function script():void { ran.push(currentFrame); }

    private function exited(e:Event):void {
        lastExit = "x" + currentFrame + (ran.indexOf(currentFrame) >= 0 ? "+" : "-");
    }

    private function entered(e:Event):void {
        ++tick;
        trace(tick, ran.join(","), lastExit);
        ran = [];
        if (tick == 1) gotoAndStop(3);
        if (tick == 3) gotoAndPlay("two");
        if (tick == 5) {
            stop();
            removeEventListener(Event.ENTER_FRAME, entered);
            removeEventListener(Event.EXIT_FRAME, exited);
        }
    }
}
}
