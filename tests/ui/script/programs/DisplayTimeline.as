// mxmlc-flags: -frames.frame second DisplayTimeline -frames.frame third DisplayTimeline
package {
import flash.display.FrameLabel;
import flash.display.MovieClip;
import flash.display.Scene;

// The root timeline of three frames ("second" and "third" labelled): goto texts, labels, scenes
// and frame scripts, each run once per frame entered.
public class DisplayTimeline extends MovieClip {
    private var entered:Array = [];
    private var checked:Boolean = false;

    public function DisplayTimeline() {
        addFrameScript(0, frameOne, 1, frameTwo, 2, frameThree, 3, frameThree, -1, frameThree);
        trace("frames", totalFrames, framesLoaded, currentFrame, currentLabel, currentFrameLabel);
    }

    private function frameOne():void {
        entered.push(1);
        if (!checked) {
            checked = true;
            check();
        }
        trace("entered", entered.join(","));
    }

    private function frameTwo():void {
        entered.push(2);
        trace("entered", entered.join(","), currentLabel, currentFrameLabel);
    }

    private function frameThree():void {
        entered.push(3);
        trace("entered", entered.join(","));
    }

    private function check():void {
        var targets:Array = [2, "3", " +2", "SECOND", "third", 0, -7, 99, "1", "2a", "", " 2 ", "+", "nowhere"];
        for each (var t:* in targets) {
            try {
                gotoAndStop(t);
                trace("goto", "[" + t + "]", currentFrame, currentLabel, currentFrameLabel);
            } catch (e:Error) {
                trace("goto", "[" + t + "]", e, currentFrame);
            }
        }
        try {
            gotoAndPlay("third", "Scene 1");
        } catch (e:Error) {
            trace("scene", e, currentFrame);
        }
        gotoAndStop(3, "Scene 1");
        trace("numbers ignore the scene", currentFrame);
        nextFrame();
        trace("next on the last", currentFrame);
        gotoAndStop(1);
        prevFrame();
        trace("prev on the first", currentFrame);

        trace("scenes", scenes.length, currentScene.name == "", currentScene.numFrames);
        for each (var l:FrameLabel in currentScene.labels) trace(" label", l.name, l.frame);
        var clip:MovieClip = new MovieClip();
        var own:Array = clip.scenes;
        trace("clip", clip.totalFrames, clip.currentFrame, own.length, Scene(own[0]).name == "",
              Scene(own[0]).numFrames, Scene(own[0]).labels.length);
        try {
            clip.gotoAndStop("x", "any");
        } catch (e:Error) {
            trace("clip", e);
        }
        trace("flags", enabled, trackAsMenu);
        entered = [];
        gotoAndPlay(1);
    }
}
}
