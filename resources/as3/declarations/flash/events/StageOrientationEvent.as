package flash.events {
public final class StageOrientationEvent extends Event {
    public static const ORIENTATION_CHANGE:String;
    public static const ORIENTATION_CHANGING:String;
    public native function StageOrientationEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, beforeOrientation:String = null, afterOrientation:String = null);
    public native function get afterOrientation():String;
    public native function get beforeOrientation():String;
    override public native function clone():Event;
    override public native function toString():String;
}
}
