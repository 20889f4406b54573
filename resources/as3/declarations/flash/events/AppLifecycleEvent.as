package flash.events {
public final class AppLifecycleEvent extends Event {
    public static const ONPAUSE:String;
    public static const ONRESUME:String;
    public native function AppLifecycleEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:String = null);
    public native function get status():String;
    override public native function clone():Event;
    override public native function toString():String;
}
}
