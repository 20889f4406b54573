package flash.events {
public class FocusEvent extends Event {
    public static const FOCUS_IN:String;
    public static const FOCUS_OUT:String;
    public static const KEY_FOCUS_CHANGE:String;
    public static const MOUSE_FOCUS_CHANGE:String;
    public native function FocusEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, relatedObject:Object = null, shiftKey:Boolean = false, keyCode:uint = 0, direction:String = "none");
    public native function get direction():String;
    public native function set direction(value:String):void;
    public native function get keyCode():uint;
    public native function set keyCode(value:uint):void;
    public native function get relatedObject():Object;
    public native function set relatedObject(value:Object):void;
    public native function get shiftKey():Boolean;
    public native function set shiftKey(value:Boolean):void;
}
}
