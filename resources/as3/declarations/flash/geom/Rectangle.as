package flash.geom {
public class Rectangle {
    public var height:Number;
    public var width:Number;
    public var x:Number;
    public var y:Number;
    public native function Rectangle(x:Number = 0, y:Number = 0, width:Number = 0, height:Number = 0);
    public native function get bottom():Number;
    public native function set bottom(value:Number):void;
    public native function get bottomRight():Point;
    public native function set bottomRight(value:Point):void;
    public native function get left():Number;
    public native function set left(value:Number):void;
    public native function get right():Number;
    public native function set right(value:Number):void;
    public native function get size():Point;
    public native function set size(value:Point):void;
    public native function get top():Number;
    public native function set top(value:Number):void;
    public native function get topLeft():Point;
    public native function set topLeft(value:Point):void;
    public native function clone():Rectangle;
    public native function contains(x:Number, y:Number):Boolean;
    public native function containsPoint(point:Point):Boolean;
    public native function containsRect(rect:Rectangle):Boolean;
    public native function equals(toCompare:Rectangle):Boolean;
    public native function inflate(dx:Number, dy:Number):void;
    public native function inflatePoint(point:Point):void;
    public native function intersection(toIntersect:Rectangle):Rectangle;
    public native function intersects(toIntersect:Rectangle):Boolean;
    public native function isEmpty():Boolean;
    public native function offset(dx:Number, dy:Number):void;
    public native function offsetPoint(point:Point):void;
    public native function setEmpty():void;
    public native function toString():String;
    public native function union(toUnion:Rectangle):Rectangle;
}
}
