package flash.events {
public class DataEvent extends TextEvent {
    public static const DATA:String;
    public static const UPLOAD_COMPLETE_DATA:String;
    public native function DataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, data:String = "");
    public native function get data():String;
    public native function set data(value:String):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
