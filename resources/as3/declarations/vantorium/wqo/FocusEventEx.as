package vantorium.wqo {
import flash.events.FocusEvent;

public final class FocusEventEx extends FocusEvent {
    public native function FocusEventEx(type:String, bubbles:Boolean = true, cancelable:Boolean = false, relatedObject:Object = null, shiftKey:Boolean = false, keyCode:uint = 0, direction:String = "none");
    public var controllerIdx:uint;
}
}
