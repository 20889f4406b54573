package {
import flash.display.DisplayObject;
import flash.display.Loader;
import flash.display.MovieClip;
import flash.display.Sprite;
import flash.events.Event;
import flash.net.URLRequest;

// The main timeline of a loaded movie with three scenes ("Intro" two frames, "Main" three, "End"
// one; each frame places one child named after it, none is removed) as it plays: it crosses the
// scenes and loops to the first, the children it holds follow the frame it stands on, those it
// keeps are the same objects after going back, and scene steps and gotos made while it plays
// leave it playing or stopped as they say. Each line is one enterFrame of the loaded timeline.
public class ScenesPlayed extends Sprite {
    private var loader:Loader = new Loader();
    private var mc:MovieClip;
    private var was:Object = {};
    private var tick:int = 0;

    public function ScenesPlayed() {
        addChild(loader);
        loader.contentLoaderInfo.addEventListener(Event.COMPLETE, loaded);
        loader.load(new URLRequest("images/Scenes.swf"));
    }

    private function loaded(e:Event):void {
        mc = MovieClip(loader.content);
        mc.gotoAndPlay(2, "Intro");
        trace("loaded", where());
        mc.addEventListener(Event.ENTER_FRAME, entered);
    }

    // The scene, frame and scene length, then each child by name, "=" when it is the object seen
    // under that name before, "+" if not.
    private function where():String {
        var names:Array = [];
        for (var i:int = 0; i < mc.numChildren; ++i) {
            var d:DisplayObject = mc.getChildAt(i);
            names.push(d.name + (was[d.name] == d ? "=" : "+"));
            was[d.name] = d;
        }
        return mc.currentScene.name + " " + mc.currentFrame + " " + mc.currentScene.numFrames + " " + names.join(",");
    }

    private function step(what:String, f:Function):void {
        f();
        trace(what, where());
    }

    private function entered(e:Event):void {
        ++tick;
        trace(tick, where());
        if (tick == 7) step("gotoAndStop fin Main", function ():void { mc.gotoAndStop("fin", "Main"); });
        if (tick == 9) step("nextScene", function ():void { mc.nextScene(); });
        if (tick == 11) step("nextScene", function ():void { mc.nextScene(); });
        if (tick == 12) step("prevScene", function ():void { mc.prevScene(); });
        if (tick == 14) step("prevFrame", function ():void { mc.prevFrame(); });
        if (tick == 15) step("gotoAndPlay loop", function ():void { mc.gotoAndPlay("loop"); });
        if (tick == 16) step("gotoAndPlay loop", function ():void { mc.gotoAndPlay("loop"); });
        if (tick == 18) {
            mc.stop();
            mc.removeEventListener(Event.ENTER_FRAME, entered);
        }
    }
}
}
