package {
public final class Math {
    public static const LN10:Number;
    public static const E:Number;
    public static const LN2:Number;
    public static const LOG10E:Number;
    public static const LOG2E:Number;
    public static const PI:Number;
    public static const SQRT1_2:Number;
    public static const SQRT2:Number;
    public static native function abs(x:Number):Number;
    public static native function acos(x:Number):Number;
    public static native function asin(x:Number):Number;
    public static native function atan(x:Number):Number;
    public static native function atan2(y:Number, x:Number):Number;
    public static native function ceil(x:Number):Number;
    public static native function cos(x:Number):Number;
    public static native function exp(x:Number):Number;
    public static native function floor(x:Number):Number;
    public static native function log(x:Number):Number;
    public static native function round(x:Number):Number;
    public static native function sin(x:Number):Number;
    public static native function sqrt(x:Number):Number;
    public static native function tan(x:Number):Number;
    public static native function pow(x:Number, y:Number):Number;
    public static native function max(... values):Number;
    public static native function min(... values):Number;
    public static native function random():Number;
}
}
