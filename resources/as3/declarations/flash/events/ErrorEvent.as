package flash.events {
public class ErrorEvent extends TextEvent {
    public static const ERROR:String;
    public native function ErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", id:int = 0);
    public native function get errorID():int;
    override public native function clone():Event;
    override public native function toString():String;
}
}
