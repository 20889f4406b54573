package {
import flash.display.MovieClip;
import flash.events.Event;
import flash.utils.getQualifiedClassName;
import flash.utils.getQualifiedSuperclassName;
import flash.utils.setTimeout;

// The document class's first frames as its scripts see them: the stage, the root's name and its
// parent (the stage) in the constructor, then each frame's enterFrame, frameConstructed, frame
// script and exitFrame in that order (the first frame has no enterFrame: the constructor runs
// inside it), and a zero timeout between the first two frames.
public class DocumentLifeCycle extends MovieClip {
    private var frames:int = 0;

    public function DocumentLifeCycle() {
        trace("constructor", stage != null, root == this, name, currentFrame, totalFrames);
        trace(this, getQualifiedClassName(this), getQualifiedSuperclassName(this));
        trace("parent", parent == stage, parent);
        addEventListener(Event.ENTER_FRAME, onEnterFrame);
        addEventListener(Event.FRAME_CONSTRUCTED, onFrameConstructed);
        addEventListener(Event.EXIT_FRAME, onExitFrame);
        addFrameScript(0, frameScript);
        setTimeout(function ():void { trace("timeout"); }, 0);
        trace("constructor end");
    }

    private function frameScript():void {
        trace("frame script", currentFrame);
    }

    private function onEnterFrame(e:Event):void {
        ++frames;
        trace("enterFrame", frames, e.target == this, e.currentTarget == this, e.eventPhase, e.bubbles);
    }

    private function onFrameConstructed(e:Event):void {
        trace("frameConstructed", frames, e.target == this, e.type);
    }

    private function onExitFrame(e:Event):void {
        trace("exitFrame", frames, e.target == this, e.type);
        if (frames < 2) return;
        removeEventListener(Event.ENTER_FRAME, onEnterFrame);
        removeEventListener(Event.FRAME_CONSTRUCTED, onFrameConstructed);
        removeEventListener(Event.EXIT_FRAME, onExitFrame);
        trace("listeners removed");
    }
}
}
