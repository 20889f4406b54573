package vantorium.wqo {
import flash.events.Event;

public final class MouseCursorEvent extends Event {
    public static const CURSOR_CHANGE:String;
    public native function MouseCursorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = true);
    public var cursor:String;
    public var mouseIdx:uint;
}
}
