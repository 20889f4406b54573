package {
public final class Number {
    public static const NaN:Number = 0 / 0;
    public static const NEGATIVE_INFINITY:Number = -1 / 0;
    public static const POSITIVE_INFINITY:Number = 1 / 0;
    public static const MIN_VALUE:Number = 4.9e-324;
    public static const MAX_VALUE:Number = 1.7976931348623157e308;
    public native function Number(value:* = 0);

    AS3 native function toExponential(fractionDigits:* = 0):String;
    AS3 native function toFixed(fractionDigits:* = 0):String;
    AS3 native function toPrecision(precision:* = undefined):String;
    AS3 native function toString(radix:* = 10):String;
    AS3 native function toLocaleString(radix:* = 10):String;
    AS3 native function valueOf():Number;
}
}
