package {
public final class uint {
    public static const MIN_VALUE:uint;
    public static const MAX_VALUE:uint;
    public native function uint(value:* = 0);

    AS3 native function toExponential(fractionDigits:* = 0):String;
    AS3 native function toFixed(fractionDigits:* = 0):String;
    AS3 native function toPrecision(precision:* = undefined):String;
    AS3 native function toString(radix:* = 10):String;
    AS3 native function valueOf():uint;
}
}
