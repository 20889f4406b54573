package flash.utils {
import flash.events.EventDispatcher;

public class Timer extends EventDispatcher {
    public native function Timer(delay:Number, repeatCount:int = 0);
    public native function get currentCount():int;
    public native function get delay():Number;
    public native function set delay(value:Number):void;
    public native function get repeatCount():int;
    public native function set repeatCount(value:int):void;
    public native function get running():Boolean;
    public native function reset():void;
    public native function start():void;
    public native function stop():void;
}
}
