package {
public final class String {
    public native function String(value:* = "");
    AS3 static native function fromCharCode(... charCodes):String;
    public native function get length():int;
    AS3 native function indexOf(value:String = "undefined", startIndex:Number = 0):int;
    AS3 native function lastIndexOf(value:String = "undefined", startIndex:Number = 0x7FFFFFFF):int;
    AS3 native function charAt(index:Number = 0):String;
    AS3 native function charCodeAt(index:Number = 0):Number;
    AS3 native function concat(... args):String;
    AS3 native function localeCompare(other:* = undefined, ... rest):int;
    AS3 native function match(pattern:*):Array;
    AS3 native function replace(pattern:*, replacement:*):String;
    AS3 native function search(pattern:*):int;
    AS3 native function slice(start:Number = 0, end:Number = 0x7FFFFFFF):String;
    AS3 native function split(delimiter:* = undefined, limit:* = 0xFFFFFFFF):Array;
    AS3 native function substr(start:Number = 0, length:Number = 0x7FFFFFFF):String;
    AS3 native function substring(start:Number = 0, end:Number = 0x7FFFFFFF):String;
    AS3 native function toLocaleLowerCase():String;
    AS3 native function toLocaleUpperCase():String;
    AS3 native function toLowerCase():String;
    AS3 native function toUpperCase():String;
    AS3 native function toString():String;
    AS3 native function valueOf():String;
}
}
