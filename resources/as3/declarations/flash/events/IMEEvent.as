package flash.events {
public class IMEEvent extends TextEvent {
    public static const IME_COMPOSITION:String;
    public native function IMEEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "");
    override public native function clone():Event;
    override public native function toString():String;
}
}
