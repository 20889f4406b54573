package flash.ui {
public final class Multitouch {
    public static native function get inputMode():String;
    public static native function set inputMode(value:String):void;
    public static native function get maxTouchPoints():int;
    public static native function get supportedGestures():Vector.<String>;
    public static native function get supportsGestureEvents():Boolean;
    public static native function get supportsTouchEvents():Boolean;
}
}
