package {
public final class int {
    public static const MIN_VALUE:int;
    public static const MAX_VALUE:int;
    public native function int(value:* = 0);

    AS3 native function toExponential(fractionDigits:* = 0):String;
    AS3 native function toFixed(fractionDigits:* = 0):String;
    AS3 native function toPrecision(precision:* = undefined):String;
    AS3 native function toString(radix:* = 10):String;
    AS3 native function valueOf():int;
}
}
