package flash.events {
public class ActivityEvent extends Event {
    public static const ACTIVITY:String;
    public native function ActivityEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, activating:Boolean = false);
    public native function get activating():Boolean;
    public native function set activating(value:Boolean):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
