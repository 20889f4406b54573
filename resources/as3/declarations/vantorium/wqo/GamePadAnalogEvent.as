package vantorium.wqo {
import flash.events.Event;

public final class GamePadAnalogEvent extends Event {
    public static const CHANGE:String;
    public native function GamePadAnalogEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, code:uint = 0, controllerIdx:uint = 0, xvalue:Number = 0, yvalue:Number = 0);
    public native function get code():uint;
    public native function set code(value:uint):void;
    public native function get controllerIdx():uint;
    public native function set controllerIdx(value:uint):void;
    public native function get xvalue():Number;
    public native function set xvalue(value:Number):void;
    public native function get yvalue():Number;
    public native function set yvalue(value:Number):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
