package flash.events {
public class SyncEvent extends Event {
    public static const SYNC:String;
    public native function SyncEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, changeList:Array = null);
    public native function get changeList():Array;
    public native function set changeList(value:Array):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
