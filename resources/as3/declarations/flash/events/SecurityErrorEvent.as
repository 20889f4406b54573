package flash.events {
public class SecurityErrorEvent extends ErrorEvent {
    public static const SECURITY_ERROR:String;
    public native function SecurityErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", id:int = 0);
    override public native function clone():Event;
    override public native function toString():String;
}
}
