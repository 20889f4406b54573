package flash.events {
public class HTTPStatusEvent extends Event {
    public static const HTTP_RESPONSE_STATUS:String;
    public static const HTTP_STATUS:String;
    public native function HTTPStatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:int = 0);
    public native function get responseHeaders():Array;
    public native function set responseHeaders(value:Array):void;
    public native function get responseURL():String;
    public native function set responseURL(value:String):void;
    public native function get status():int;
    override public native function clone():Event;
    override public native function toString():String;
}
}
