package flash.events {
public class KeyboardEvent extends Event {
    public static const KEY_DOWN:String;
    public static const KEY_UP:String;
    public native function KeyboardEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, charCode:uint = 0, keyCode:uint = 0, keyLocation:uint = 0, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false);
    public native function get altKey():Boolean;
    public native function set altKey(value:Boolean):void;
    public native function get charCode():uint;
    public native function set charCode(value:uint):void;
    public native function get commandKey():Boolean;
    public native function set commandKey(value:Boolean):void;
    public native function get controlKey():Boolean;
    public native function set controlKey(value:Boolean):void;
    public native function get ctrlKey():Boolean;
    public native function set ctrlKey(value:Boolean):void;
    public native function get keyCode():uint;
    public native function set keyCode(value:uint):void;
    public native function get keyLocation():uint;
    public native function set keyLocation(value:uint):void;
    public native function get shiftKey():Boolean;
    public native function set shiftKey(value:Boolean):void;
    public native function updateAfterEvent():void;
}
}
