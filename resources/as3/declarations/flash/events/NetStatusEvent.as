package flash.events {
public class NetStatusEvent extends Event {
    public static const NET_STATUS:String;
    public native function NetStatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, info:Object = null);
    public native function get info():Object;
    public native function set info(value:Object):void;
}
}
