package flash.events {
public class TextEvent extends Event {
    public static const LINK:String;
    public static const TEXT_INPUT:String;
    public native function TextEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "");
    public native function get text():String;
    public native function set text(value:String):void;
}
}
