package flash.events {
public class ProgressEvent extends Event {
    public static const PROGRESS:String;
    public static const SOCKET_DATA:String;
    public native function ProgressEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, bytesLoaded:Number = 0, bytesTotal:Number = 0);
    public native function get bytesLoaded():Number;
    public native function set bytesLoaded(value:Number):void;
    public native function get bytesTotal():Number;
    public native function set bytesTotal(value:Number):void;
}
}
