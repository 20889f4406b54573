package flash.geom {
public class Matrix {
    public var a:Number;
    public var b:Number;
    public var c:Number;
    public var d:Number;
    public var tx:Number;
    public var ty:Number;
    public native function Matrix(a:Number = 1, b:Number = 0, c:Number = 0, d:Number = 1, tx:Number = 0, ty:Number = 0);
    public native function clone():Matrix;
    public native function concat(m:Matrix):void;
    public native function createBox(scaleX:Number, scaleY:Number, rotation:Number = 0, tx:Number = 0, ty:Number = 0):void;
    public native function createGradientBox(width:Number, height:Number, rotation:Number = 0, tx:Number = 0, ty:Number = 0):void;
    public native function deltaTransformPoint(point:Point):Point;
    public native function identity():void;
    public native function invert():void;
    public native function rotate(angle:Number):void;
    public native function scale(sx:Number, sy:Number):void;
    public native function toString():String;
    public native function transformPoint(point:Point):Point;
    public native function translate(dx:Number, dy:Number):void;
}
}
