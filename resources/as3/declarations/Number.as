package {
public final class Number {
    public static const NaN:Number;
    public static const NEGATIVE_INFINITY:Number;
    public static const POSITIVE_INFINITY:Number;
    public static const MIN_VALUE:Number;
    public static const MAX_VALUE:Number;
    public native function Number(value:* = 0);

    AS3 native function toExponential(fractionDigits:* = 0):String;
    AS3 native function toFixed(fractionDigits:* = 0):String;
    AS3 native function toPrecision(precision:* = undefined):String;
    AS3 native function toString(radix:* = 10):String;
    AS3 native function toLocaleString(radix:* = 10):String;
    AS3 native function valueOf():Number;
}
}
