// mxmlc-flags: -frames.frame two FrameRender -frames.frame three FrameRender
package {
import flash.display.FrameLabel;
import flash.display.MovieClip;
import flash.display.Sprite;
import flash.events.Event;

// The render event in the frame's order: after exitFrame, only in a frame whose scripts or
// listeners invalidated the stage (once, however often they did), to the root and to a child
// that listen. Each line is one frame of the three-frame root, printed when the next one enters:
// e enterFrame, c frameConstructed, s the frame script (with its labels), x exitFrame, r render;
// a k marks the child.
public class FrameRender extends MovieClip {
    private var tick:int = 0;
    private var log:Array = [];
    private var kid:Sprite = new Sprite();

    public function FrameRender() {
        var labels:Array = [];
        for each (var l:FrameLabel in currentLabels) labels.push(l.name + "@" + l.frame);
        trace("root", currentFrame, totalFrames, framesLoaded, currentLabel, labels.join(" "));
        addFrameScript(0, one, 1, two, 2, three);
        addEventListener(Event.ENTER_FRAME, entered);
        addEventListener(Event.FRAME_CONSTRUCTED, function (e:Event):void { log.push("c" + currentFrame); });
        addEventListener(Event.EXIT_FRAME, exited);
        addEventListener(Event.RENDER, rendered);
        addChild(kid);
        kid.addEventListener(Event.ENTER_FRAME, function (e:Event):void { log.push("ke"); });
        kid.addEventListener(Event.FRAME_CONSTRUCTED, function (e:Event):void { log.push("kc"); });
        kid.addEventListener(Event.EXIT_FRAME, function (e:Event):void { log.push("kx"); });
        kid.addEventListener(Event.RENDER, function (e:Event):void {
            log.push("kr" + (e.target == kid ? "" : "?") + (e.currentTarget == kid ? "" : "?"));
        });

        var mc:MovieClip = new MovieClip();
        trace("script clip", mc.currentFrame, mc.totalFrames, mc.framesLoaded, mc.currentLabel, mc.currentLabels.length);
        try { mc.gotoAndStop("nowhere"); } catch (e:Error) { trace("script clip label", e.errorID, e is ArgumentError); }
    }

    private function one():void {
        log.push("s" + currentFrame + ":" + currentLabel + ":" + currentFrameLabel);
        if (tick == 0) stage.invalidate();
    }

    private function two():void {
        log.push("s" + currentFrame + ":" + currentLabel + ":" + currentFrameLabel);
        stage.invalidate();
        stage.invalidate();
    }

    private function three():void {
        log.push("s" + currentFrame + ":" + currentLabel + ":" + currentFrameLabel);
    }

    private function entered(e:Event):void {
        ++tick;
        trace(tick, log.join(" "));
        log = ["e" + currentFrame];
        if (tick == 3) stage.invalidate();
        if (tick == 6) {
            removeEventListener(Event.ENTER_FRAME, entered);
            removeEventListener(Event.EXIT_FRAME, exited);
            removeEventListener(Event.RENDER, rendered);
            removeChild(kid);
        }
    }

    private function exited(e:Event):void {
        log.push("x" + currentFrame);
        if (tick == 2) stage.invalidate();
    }

    private function rendered(e:Event):void {
        log.push("r" + currentFrame + ":" + e.bubbles + ":" + e.eventPhase + ":" + (e.target == this));
    }
}
}
