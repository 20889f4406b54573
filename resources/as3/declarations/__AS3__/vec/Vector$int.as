package __AS3__.vec {
internal final dynamic class Vector$int {
    public native function Vector$int(length:uint = 0, fixed:Boolean = false);
    public native function get length():uint;
    public native function set length(value:uint):void;
    public native function set fixed(value:Boolean):void;
    public native function get fixed():Boolean;
    AS3 native function push(... args):uint;
    AS3 native function pop():int;
    AS3 native function reverse():Vector$int;
    AS3 native function shift():int;
    AS3 native function indexOf(searchElement:int, fromIndex:Number = 0):Number;
    AS3 native function lastIndexOf(searchElement:int, fromIndex:Number = 0x7fffffff):Number;
}
}
