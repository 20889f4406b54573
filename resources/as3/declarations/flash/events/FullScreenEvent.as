package flash.events {
public class FullScreenEvent extends ActivityEvent {
    public static const FULL_SCREEN:String;
    public native function FullScreenEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, fullScreen:Boolean = false);
    public native function get fullScreen():Boolean;
    override public native function clone():Event;
    override public native function toString():String;
}
}
