package flash.events {
public class ContextMenuEvent extends Event {
    public static const MENU_ITEM_SELECT:String;
    public static const MENU_SELECT:String;
    public native function ContextMenuEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, mouseTarget:Object = null, contextMenuOwner:Object = null);
    public native function get contextMenuOwner():Object;
    public native function set contextMenuOwner(value:Object):void;
    public native function get mouseTarget():Object;
    public native function set mouseTarget(value:Object):void;
    override public native function clone():Event;
    override public native function toString():String;
}
}
