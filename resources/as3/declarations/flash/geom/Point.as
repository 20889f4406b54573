package flash.geom {
public class Point {
    public var x:Number;
    public var y:Number;
    public native function Point(x:Number = 0, y:Number = 0);
    public static native function distance(pt1:Point, pt2:Point):Number;
    public static native function interpolate(pt1:Point, pt2:Point, f:Number):Point;
    public static native function polar(len:Number, angle:Number):Point;
    public native function get length():Number;
    public native function add(v:Point):Point;
    public native function clone():Point;
    public native function equals(toCompare:Point):Boolean;
    public native function normalize(thickness:Number):void;
    public native function offset(dx:Number, dy:Number):void;
    public native function subtract(v:Point):Point;
    public native function toString():String;
}
}
