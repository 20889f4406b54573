package flash.events {
public class AsyncErrorEvent extends ErrorEvent {
    public static const ASYNC_ERROR:String;
    public native function AsyncErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", error:Error = null);
    public var error:Error;
    override public native function clone():Event;
    override public native function toString():String;
}
}
