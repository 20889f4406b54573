package flash.display {
public class InteractiveObject extends DisplayObject {
    public native function get contextMenu():Object;
    public native function set contextMenu(value:Object):void;
    public native function get doubleClickEnabled():Boolean;
    public native function set doubleClickEnabled(value:Boolean):void;
    public native function get focusRect():Object;
    public native function set focusRect(value:Object):void;
    public native function get mouseEnabled():Boolean;
    public native function set mouseEnabled(value:Boolean):void;
    public native function get tabEnabled():Boolean;
    public native function set tabEnabled(value:Boolean):void;
    public native function get tabIndex():int;
    public native function set tabIndex(value:int):void;
}
}
