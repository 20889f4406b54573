package vantorium.wqo {
import flash.display.DisplayObject;
import flash.geom.Rectangle;

public final class Extensions {
    public static const EDGEAA_INHERIT:uint;
    public static const EDGEAA_ON:uint;
    public static const EDGEAA_OFF:uint;
    public static const EDGEAA_DISABLE:uint;
    public static native function get enabled():Boolean;
    public static native function set enabled(value:Boolean):void;
    public static native function get noInvisibleAdvance():Boolean;
    public static native function set noInvisibleAdvance(value:Boolean):void;
    public static native function get numControllers():uint;
    public static native function get visibleRect():Rectangle;
    public static native function get isVantorium():Boolean;
    public static native function getTopMostEntity(x:Number, y:Number, testAll:Boolean = false):Object;
    public static native function getMouseTopMostEntity(testAll:Boolean = false, mouseIndex:uint = 0):Object;
    public static native function setMouseCursorType(cursor:String, mouseIndex:uint = 0):void;
    public static native function getMouseCursorType(mouseIndex:uint = 0):String;
    public static native function getEdgeAAMode(dispObj:DisplayObject):uint;
    public static native function setEdgeAAMode(dispObj:DisplayObject, mode:uint):void;
}
}
