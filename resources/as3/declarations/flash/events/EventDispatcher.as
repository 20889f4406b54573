package flash.events {
public class EventDispatcher implements IEventDispatcher {
    public native function EventDispatcher(target:IEventDispatcher = null);
    public native function addEventListener(type:String, listener:Function, useCapture:Boolean = false, priority:int = 0, useWeakReference:Boolean = false):void;
    public native function dispatchEvent(event:Event):Boolean;
    public native function hasEventListener(type:String):Boolean;
    public native function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void;
    public native function willTrigger(type:String):Boolean;
}
}
