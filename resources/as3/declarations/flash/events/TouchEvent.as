package flash.events {
public class TouchEvent extends Event {
    public static const TOUCH_BEGIN:String;
    public static const TOUCH_END:String;
    public static const TOUCH_MOVE:String;
    public static const TOUCH_OUT:String;
    public static const TOUCH_OVER:String;
    public static const TOUCH_ROLL_OUT:String;
    public static const TOUCH_ROLL_OVER:String;
    public static const TOUCH_TAP:String;
    public native function TouchEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, touchPointID:int = 0, isPrimaryTouchPoint:Boolean = false, localX:Number = NaN, localY:Number = NaN, sizeX:Number = NaN, sizeY:Number = NaN, pressure:Number = NaN, relatedObject:Object = null, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false);
    public native function get altKey():Boolean;
    public native function set altKey(value:Boolean):void;
    public native function get commandKey():Boolean;
    public native function set commandKey(value:Boolean):void;
    public native function get controlKey():Boolean;
    public native function set controlKey(value:Boolean):void;
    public native function get ctrlKey():Boolean;
    public native function set ctrlKey(value:Boolean):void;
    public native function get isPrimaryTouchPoint():Boolean;
    public native function set isPrimaryTouchPoint(value:Boolean):void;
    public native function get isRelatedObjectInaccessible():Boolean;
    public native function set isRelatedObjectInaccessible(value:Boolean):void;
    public native function get localX():Number;
    public native function set localX(value:Number):void;
    public native function get localY():Number;
    public native function set localY(value:Number):void;
    public native function get pressure():Number;
    public native function set pressure(value:Number):void;
    public native function get relatedObject():Object;
    public native function set relatedObject(value:Object):void;
    public native function get shiftKey():Boolean;
    public native function set shiftKey(value:Boolean):void;
    public native function get sizeX():Number;
    public native function set sizeX(value:Number):void;
    public native function get sizeY():Number;
    public native function set sizeY(value:Number):void;
    public native function get stageX():Number;
    public native function get stageY():Number;
    public native function get touchPointID():int;
    public native function set touchPointID(value:int):void;
    public native function updateAfterEvent():void;
}
}
