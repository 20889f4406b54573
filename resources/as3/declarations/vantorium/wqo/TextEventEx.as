package vantorium.wqo {
import flash.events.TextEvent;

public final class TextEventEx extends TextEvent {
    public static const LINK_MOUSE_OVER:String;
    public static const LINK_MOUSE_OUT:String;
    public native function TextEventEx(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "");
    public var controllerIdx:uint;
    public var buttonIdx:uint;
}
}
