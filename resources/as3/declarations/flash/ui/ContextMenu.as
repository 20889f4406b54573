package flash.ui {
import flash.events.EventDispatcher;

public final class ContextMenu extends EventDispatcher {
    public native function ContextMenu();
    public native function get builtInItems():ContextMenuBuiltInItems;
    public native function set builtInItems(value:ContextMenuBuiltInItems):void;
    public native function get customItems():Array;
    public native function set customItems(value:Array):void;
    public native function hideBuiltInItems():void;
}
}
