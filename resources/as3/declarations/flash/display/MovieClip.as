package flash.display {
public dynamic class MovieClip extends Sprite {
    public native function get currentFrame():int;
    public native function get currentFrameLabel():String;
    public native function get currentLabel():String;
    public native function get currentLabels():Array;
    public native function get currentScene():Scene;
    public native function get enabled():Boolean;
    public native function set enabled(value:Boolean):void;
    public native function get framesLoaded():int;
    public native function get scenes():Array;
    public native function get totalFrames():int;
    public native function get trackAsMenu():Boolean;
    public native function set trackAsMenu(value:Boolean):void;
    public native function addFrameScript(... args):void;
    public native function gotoAndPlay(frame:Object, scene:String = null):void;
    public native function gotoAndStop(frame:Object, scene:String = null):void;
    public native function nextFrame():void;
    public native function nextScene():void;
    public native function play():void;
    public native function prevFrame():void;
    public native function prevScene():void;
    public native function stop():void;
}
}
