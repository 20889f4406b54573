package vantorium.wqo {
import flash.display.DisplayObject;

public class DisplayObjectEx {
    public static native function disableBatching(o:DisplayObject, b:Boolean):void;
    public static native function isBatchingDisabled(o:DisplayObject):Boolean;
    public static native function setRendererString(o:DisplayObject, s:String):void;
    public static native function getRendererString(o:DisplayObject):String;
    public static native function setRendererFloat(o:DisplayObject, f:Number):void;
    public static native function getRendererFloat(o:DisplayObject):Number;
}
}
