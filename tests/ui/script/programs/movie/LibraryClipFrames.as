package {
import flash.display.FrameLabel;
import flash.display.MovieClip;
import flash.display.Scene;
import flash.display.Sprite;
import timeline.LibraryClip;

// Moving the timeline of a clip from a library movie (three frames, "start" and "end" labelled,
// children placed and removed) by script, off the list: each step rebuilds the children of the
// frame it lands on and runs that frame's script once; a clip that is no main timeline has one
// unnamed scene and refuses scene names; frame arguments convert as numbers or frame texts.
public class LibraryClipFrames extends Sprite {
    private var clip:LibraryClip;
    private var log:Array = [];

    private function attempt(what:String, f:Function):void {
        try {
            f();
            trace(what, clip.currentFrame, clip.numChildren, log.join("/"));
        } catch (e:Error) {
            trace(what, e, clip.currentFrame);
        }
        log = [];
    }

    private function note(frame:int):Function {
        return function ():void { log.push("s" + frame); };
    }

    public function LibraryClipFrames() {
        clip = new LibraryClip();
        clip.addFrameScript(0, note(1), 1, note(2), 2, note(3));
        trace("start", clip.currentFrame, clip.totalFrames, clip.framesLoaded, clip.currentLabel, clip.currentFrameLabel);
        var labels:Array = [];
        for each (var l:FrameLabel in clip.currentLabels) labels.push(l.name + "@" + l.frame);
        var scene:Scene = clip.scenes[0];
        trace("labels", labels.join(" "), clip.scenes.length, "[" + scene.name + "]", scene.numFrames, scene.labels.length);
        var c:MovieClip = clip;
        var steps:Array = [
            ["nextFrame", function ():void { c.nextFrame(); }],
            ["nextFrame", function ():void { c.nextFrame(); }],
            ["nextFrame on the last", function ():void { c.nextFrame(); }],
            ["prevFrame", function ():void { c.prevFrame(); }],
            ["END", function ():void { c.gotoAndStop("END"); }],
            ["start", function ():void { c.gotoAndStop("start"); }],
            ["label in a scene", function ():void { c.gotoAndStop("end", "Scene 1"); }],
            ["number in an unknown scene", function ():void { c.gotoAndStop(2, "nope"); }],
            ["unknown label", function ():void { c.gotoAndPlay("nope"); }],
            ["2.9 (the frame it is on)", function ():void { c.gotoAndStop(2.9); }],
            ["'3.5'", function ():void { c.gotoAndStop("3.5"); }],
            ["true", function ():void { c.gotoAndStop(true); }],
            ["'3'", function ():void { c.gotoAndStop("3"); }],
            ["NaN", function ():void { c.gotoAndStop(NaN); }],
            ["'+3'", function ():void { c.gotoAndStop("+3"); }],
            ["-1", function ():void { c.gotoAndStop(-1); }],
            ["99", function ():void { c.gotoAndStop(99); }],
            ["'-2'", function ():void { c.gotoAndStop("-2"); }],
            ["''", function ():void { c.gotoAndStop(""); }],
            ["null", function ():void { c.gotoAndStop(null); }]
        ];
        for each (var step:Array in steps) attempt(step[0], step[1]);
    }
}
}
