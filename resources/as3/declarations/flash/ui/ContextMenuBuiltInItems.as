package flash.ui {
public final class ContextMenuBuiltInItems {
    public native function ContextMenuBuiltInItems();
    public var forwardAndBack:Boolean;
    public var loop:Boolean;
    public var play:Boolean;
    public var print:Boolean;
    public var quality:Boolean;
    public var rewind:Boolean;
    public var save:Boolean;
    public var zoom:Boolean;
}
}
