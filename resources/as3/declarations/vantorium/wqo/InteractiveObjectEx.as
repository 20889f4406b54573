package vantorium.wqo {
import flash.display.InteractiveObject;

public class InteractiveObjectEx extends DisplayObjectEx {
    public static native function setHitTestDisable(o:InteractiveObject, f:Boolean):void;
    public static native function getHitTestDisable(o:InteractiveObject):Boolean;
    public static native function setTopmostLevel(o:InteractiveObject, f:Boolean):void;
    public static native function getTopmostLevel(o:InteractiveObject):Boolean;
}
}
