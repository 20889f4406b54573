package flash.geom {
public class Vector3D {
    public static native function get X_AXIS():Vector3D;
    public static native function get Y_AXIS():Vector3D;
    public static native function get Z_AXIS():Vector3D;
    public static native function angleBetween(a:Vector3D, b:Vector3D):Number;
    public static native function distance(pt1:Vector3D, pt2:Vector3D):Number;
    public native function Vector3D(x:Number = 0, y:Number = 0, z:Number = 0, w:Number = 0);
    public native function get x():Number;
    public native function set x(value:Number):void;
    public native function get y():Number;
    public native function set y(value:Number):void;
    public native function get z():Number;
    public native function set z(value:Number):void;
    public native function get w():Number;
    public native function set w(value:Number):void;
    public native function get length():Number;
    public native function get lengthSquared():Number;
    public native function add(a:Vector3D):Vector3D;
    public native function clone():Vector3D;
    public native function crossProduct(a:Vector3D):Vector3D;
    public native function decrementBy(a:Vector3D):void;
    public native function dotProduct(a:Vector3D):Number;
    public native function equals(toCompare:Vector3D, allFour:Boolean = false):Boolean;
    public native function incrementBy(a:Vector3D):void;
    public native function nearEquals(toCompare:Vector3D, tolerance:Number, allFour:Boolean = false):Boolean;
    public native function negate():void;
    public native function normalize():Number;
    public native function project():void;
    public native function scaleBy(s:Number):void;
    public native function subtract(a:Vector3D):Vector3D;
    public native function toString():String;
}
}
