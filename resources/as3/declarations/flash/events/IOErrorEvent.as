package flash.events {
public class IOErrorEvent extends ErrorEvent {
    public static const IO_ERROR:String;
    public native function IOErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", id:int = 0);
    override public native function get text():String;
    override public native function set text(value:String):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
