package flash.events {
public class MouseEvent extends Event {
    public static const CLICK:String;
    public static const CONTEXT_MENU:String;
    public static const DOUBLE_CLICK:String;
    public static const MIDDLE_CLICK:String;
    public static const MIDDLE_MOUSE_DOWN:String;
    public static const MIDDLE_MOUSE_UP:String;
    public static const MOUSE_DOWN:String;
    public static const MOUSE_MOVE:String;
    public static const MOUSE_OUT:String;
    public static const MOUSE_OVER:String;
    public static const MOUSE_UP:String;
    public static const MOUSE_WHEEL:String;
    public static const RIGHT_CLICK:String;
    public static const RIGHT_MOUSE_DOWN:String;
    public static const RIGHT_MOUSE_UP:String;
    public static const ROLL_OUT:String;
    public static const ROLL_OVER:String;
    public native function MouseEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, localX:Number = NaN, localY:Number = NaN, relatedObject:Object = null, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, buttonDown:Boolean = false, delta:int = 0, commandKey:Boolean = false, controlKey:Boolean = false, clickCount:int = 0);
    public native function get altKey():Boolean;
    public native function set altKey(value:Boolean):void;
    public native function get buttonDown():Boolean;
    public native function set buttonDown(value:Boolean):void;
    public native function get clickCount():int;
    public native function get commandKey():Boolean;
    public native function set commandKey(value:Boolean):void;
    public native function get controlKey():Boolean;
    public native function set controlKey(value:Boolean):void;
    public native function get ctrlKey():Boolean;
    public native function set ctrlKey(value:Boolean):void;
    public native function get delta():int;
    public native function set delta(value:int):void;
    public native function get localX():Number;
    public native function set localX(value:Number):void;
    public native function get localY():Number;
    public native function set localY(value:Number):void;
    public native function get relatedObject():Object;
    public native function set relatedObject(value:Object):void;
    public native function get shiftKey():Boolean;
    public native function set shiftKey(value:Boolean):void;
    public native function get stageX():Number;
    public native function get stageY():Number;
    public native function updateAfterEvent():void;
}
}
