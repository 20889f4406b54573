package flash.display {
public final class Scene {
    public native function get labels():Array;
    public native function get name():String;
    public native function get numFrames():int;
}
}
