package vantorium.wqo {
import flash.events.KeyboardEvent;

public final class KeyboardEventEx extends KeyboardEvent {
    public native function KeyboardEventEx(type:String, bubbles:Boolean = true, cancelable:Boolean = false, charCode:uint = 0, keyCode:uint = 0, keyLocation:uint = 0, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false);
    public var controllerIdx:uint;
}
}
