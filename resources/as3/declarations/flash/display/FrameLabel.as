package flash.display {
public final class FrameLabel {
    public native function get frame():int;
    public native function get name():String;
}
}
