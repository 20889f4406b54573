package flash.ui {
import flash.events.EventDispatcher;

public final class ContextMenuItem extends EventDispatcher {
    public native function ContextMenuItem(caption:String, separatorBefore:Boolean = false, enabled:Boolean = true, visible:Boolean = true);
    public native function get caption():String;
    public native function set caption(value:String):void;
    public native function get separatorBefore():Boolean;
    public native function set separatorBefore(value:Boolean):void;
    public native function get visible():Boolean;
    public native function set visible(value:Boolean):void;
    public native function clone():ContextMenuItem;
}
}
