package flash.events {
public class TimerEvent extends Event {
    public static const TIMER:String;
    public static const TIMER_COMPLETE:String;
    public native function TimerEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false);
    public native function updateAfterEvent():void;
}
}
