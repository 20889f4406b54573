package __AS3__.vec {
internal final dynamic class Vector$uint {
    public native function Vector$uint(length:uint = 0, fixed:Boolean = false);
    public native function get length():uint;
    public native function set length(value:uint):void;
    public native function set fixed(value:Boolean):void;
    public native function get fixed():Boolean;
    AS3 native function push(... args):uint;
    AS3 native function pop():uint;
    AS3 native function reverse():Vector$uint;
    AS3 native function shift():uint;
    AS3 native function indexOf(searchElement:uint, fromIndex:Number = 0):Number;
    AS3 native function lastIndexOf(searchElement:uint, fromIndex:Number = 0x7fffffff):Number;
    AS3 native function toString():String;
    AS3 native function toLocaleString():String;
    AS3 native function join(separator:String = ","):String;
    AS3 native function every(callback:Function, thisObject:Object = null):Boolean;
    AS3 native function forEach(callback:Function, thisObject:Object = null):void;
    AS3 native function map(callback:Function, thisObject:Object = null):Vector$uint;
    AS3 native function some(callback:Function, thisObject:Object = null):Boolean;
    AS3 native function filter(callback:Function, thisObject:Object = null):Vector$uint;
    AS3 native function unshift(... args):uint;
    AS3 native function concat(... args):Vector$uint;
    AS3 native function slice(startIndex:Number = 0, endIndex:Number = 16777215):Vector$uint;
    AS3 native function sort(... args):Vector$uint;
    AS3 native function splice(startIndex:Number = 0, deleteCount:Number = 4294967295, ... items):Vector$uint;
}
}
