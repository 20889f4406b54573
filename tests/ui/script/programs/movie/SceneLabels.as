package {
import flash.display.FrameLabel;
import flash.display.Loader;
import flash.display.MovieClip;
import flash.display.Scene;
import flash.display.Sprite;
import flash.events.Event;
import flash.net.URLRequest;

// The main timeline of a loaded movie with three scenes ("Intro" two frames, "Main" three, "End"
// one) and labels in the first two ("loop" in both), moved by script: frame numbers and labels
// count within the current scene, a label of another scene or a name that is no label is
// refused, a scene name picks where a number or label is looked up, the current label is one of
// the current scene, and the next and previous frame and scene steps cross the scenes.
public class SceneLabels extends Sprite {
    private var loader:Loader = new Loader();
    private var mc:MovieClip;

    public function SceneLabels() {
        loader.contentLoaderInfo.addEventListener(Event.COMPLETE, loaded);
        loader.load(new URLRequest("images/Scenes.swf"));
    }

    private static function labels(list:Array):String {
        var out:Array = [];
        for each (var l:FrameLabel in list) out.push(l.name + "@" + l.frame);
        return out.join(",");
    }

    private function where():String {
        return [mc.currentScene.name, mc.currentFrame, mc.currentLabel, mc.currentFrameLabel,
                labels(mc.currentLabels)].join(" ");
    }

    private function attempt(what:String, f:Function):void {
        try {
            f();
            mc.stop();
            trace(what, where());
        } catch (e:Error) {
            mc.stop();
            trace(what, e, where());
        }
    }

    private function loaded(e:Event):void {
        mc = MovieClip(loader.content);
        mc.gotoAndStop(1, "Intro");
        trace("frames", mc.totalFrames, mc.framesLoaded);
        for each (var s:Scene in mc.scenes) trace("scene", s.name, s.numFrames, labels(s.labels));
        var c:MovieClip = mc;
        var steps:Array = [
            ["start", function ():void {}],
            ["nextFrame", function ():void { c.nextFrame(); }],
            ["nextFrame into Main", function ():void { c.nextFrame(); }],
            ["prevFrame back to Intro", function ():void { c.prevFrame(); }],
            ["label of Main from Intro", function ():void { c.gotoAndStop("top"); }],
            ["label in its scene", function ():void { c.gotoAndStop("top", "Main"); }],
            ["label of both scenes in Main", function ():void { c.gotoAndStop("loop"); }],
            ["label of Intro in Main", function ():void { c.gotoAndStop("hello", "Main"); }],
            ["number in the current scene", function ():void { c.gotoAndStop(3); }],
            ["label of both scenes in Intro named", function ():void { c.gotoAndStop("LOOP", "Intro"); }],
            ["first of the current scene", function ():void { c.gotoAndStop(1); }],
            ["label of both scenes in Intro", function ():void { c.gotoAndStop("loop"); }],
            ["number in a scene", function ():void { c.gotoAndStop(2, "Main"); }],
            ["End", function ():void { c.gotoAndStop(1, "End"); }],
            ["nextScene on the last", function ():void { c.nextScene(); }],
            ["nextFrame on the last", function ():void { c.nextFrame(); }],
            ["prevScene", function ():void { c.prevScene(); }],
            ["prevScene", function ():void { c.prevScene(); }],
            ["prevScene on the first", function ():void { c.prevScene(); }],
            ["prevFrame on the first", function ():void { c.prevFrame(); }],
            ["nextScene", function ():void { c.nextScene(); }],
            ["scene name as a label", function ():void { c.gotoAndStop("End"); }],
            ["unknown scene", function ():void { c.gotoAndStop(1, "Outro"); }],
            ["unknown label", function ():void { c.gotoAndPlay("nope", "Main"); }],
            ["a later label of the scene", function ():void { c.gotoAndStop("fin"); }]
        ];
        for each (var step:Array in steps) attempt(step[0], step[1]);
    }
}
}
