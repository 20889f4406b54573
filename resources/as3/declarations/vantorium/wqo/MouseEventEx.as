package vantorium.wqo {
import flash.events.MouseEvent;

public final class MouseEventEx extends MouseEvent {
    public static const LEFT_BUTTON:uint;
    public static const RIGHT_BUTTON:uint;
    public static const MIDDLE_BUTTON:uint;
    public native function MouseEventEx(type:String, bubbles:Boolean = true, cancelable:Boolean = false, localX:Number = NaN, localY:Number = NaN, relatedObject:Object = null, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, buttonDown:Boolean = false, delta:int = 0, commandKey:Boolean = false, controlKey:Boolean = false, clickCount:int = 0);
    public var mouseIdx:uint;
    public var buttonIdx:uint;
    public var nestingIdx:uint;
}
}
