package flash.events {
public class TransformGestureEvent extends GestureEvent {
    public static const GESTURE_PAN:String;
    public static const GESTURE_ROTATE:String;
    public static const GESTURE_SWIPE:String;
    public static const GESTURE_ZOOM:String;
    public native function TransformGestureEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, phase:String = null, localX:Number = 0, localY:Number = 0, scaleX:Number = 1, scaleY:Number = 1, rotation:Number = 0, offsetX:Number = 0, offsetY:Number = 0, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false);
    public native function get offsetX():Number;
    public native function set offsetX(value:Number):void;
    public native function get offsetY():Number;
    public native function set offsetY(value:Number):void;
    public native function get rotation():Number;
    public native function set rotation(value:Number):void;
    public native function get scaleX():Number;
    public native function set scaleX(value:Number):void;
    public native function get scaleY():Number;
    public native function set scaleY(value:Number):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
