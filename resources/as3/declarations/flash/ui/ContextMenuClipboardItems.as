package flash.ui {
public final class ContextMenuClipboardItems {
    public native function ContextMenuClipboardItems();
    public var clear:Boolean;
    public var copy:Boolean;
    public var cut:Boolean;
    public var paste:Boolean;
    public var selectAll:Boolean;
}
}
