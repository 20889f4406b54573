package __AS3__.vec {
internal final dynamic class Vector$double {
    public native function Vector$double(length:uint = 0, fixed:Boolean = false);
    public native function get length():uint;
    public native function set length(value:uint):void;
    public native function set fixed(value:Boolean):void;
    public native function get fixed():Boolean;
    AS3 native function push(... args):uint;
    AS3 native function pop():Number;
    AS3 native function reverse():Vector$double;
    AS3 native function shift():Number;
    AS3 native function indexOf(searchElement:Number, fromIndex:Number = 0):Number;
    AS3 native function lastIndexOf(searchElement:Number, fromIndex:Number = 0x7fffffff):Number;
}
}
