package flash.events {
public class StatusEvent extends Event {
    public static const STATUS:String;
    public native function StatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, code:String = "", level:String = "");
    public native function get code():String;
    public native function set code(value:String):void;
    public native function get level():String;
    public native function set level(value:String):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
