package __AS3__.vec {
internal final dynamic class Vector$object {
    public native function Vector$object(length:uint = 0, fixed:Boolean = false);
    public native function get length():uint;
    public native function set length(value:uint):void;
    public native function set fixed(value:Boolean):void;
    public native function get fixed():Boolean;
    AS3 native function push(... args):uint;
    AS3 native function pop():Object;
    AS3 native function reverse():Vector$object;
    AS3 native function shift():Object;
    AS3 native function indexOf(searchElement:Object, fromIndex:Number = 0):Number;
    AS3 native function lastIndexOf(searchElement:Object, fromIndex:Number = 0x7fffffff):Number;
}
}
