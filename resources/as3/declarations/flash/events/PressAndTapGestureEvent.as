package flash.events {
public class PressAndTapGestureEvent extends GestureEvent {
    public static const GESTURE_PRESS_AND_TAP:String;
    public native function PressAndTapGestureEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, phase:String = null, localX:Number = 0, localY:Number = 0, tapLocalX:Number = 0, tapLocalY:Number = 0, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false);
    public native function get tapLocalX():Number;
    public native function set tapLocalX(value:Number):void;
    public native function get tapLocalY():Number;
    public native function set tapLocalY(value:Number):void;
    public native function get tapStageX():Number;
    public native function get tapStageY():Number;
    override public native function clone():Event;
    override public native function toString():String;
}
}
