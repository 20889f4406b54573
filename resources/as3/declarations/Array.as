package {
public dynamic class Array {
    public static const CASEINSENSITIVE:uint;
    public static const DESCENDING:uint;
    public static const UNIQUESORT:uint;
    public static const RETURNINDEXEDARRAY:uint;
    public static const NUMERIC:uint;
    public native function Array(... args);
    public native function get length():uint;
    public native function set length(value:uint):void;
    AS3 native function join(separator:* = undefined):String;
    AS3 native function pop():*;
    AS3 native function push(... args):uint;
    AS3 native function reverse():Array;
    AS3 native function concat(... args):Array;
    AS3 native function shift():*;
    AS3 native function slice(start:* = 0, end:* = 4294967295):Array;
    AS3 native function unshift(... args):uint;
    AS3 native function splice(... args):*;
    AS3 native function sort(... args):*;
    AS3 native function sortOn(names:*, options:* = 0):*;
    AS3 native function indexOf(searchElement:*, fromIndex:* = 0):int;
    AS3 native function lastIndexOf(searchElement:*, fromIndex:* = 0x7FFFFFFF):int;
    AS3 native function every(callback:Function, thisObject:* = null):Boolean;
    AS3 native function filter(callback:Function, thisObject:* = null):Array;
    AS3 native function forEach(callback:Function, thisObject:* = null):void;
    AS3 native function map(callback:Function, thisObject:* = null):Array;
    AS3 native function some(callback:Function, thisObject:* = null):Boolean;
}
}
