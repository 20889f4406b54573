package flash.geom {
public class ColorTransform {
    public var alphaMultiplier:Number;
    public var alphaOffset:Number;
    public var blueMultiplier:Number;
    public var blueOffset:Number;
    public var greenMultiplier:Number;
    public var greenOffset:Number;
    public var redMultiplier:Number;
    public var redOffset:Number;
    public native function ColorTransform(redMultiplier:Number = 1, greenMultiplier:Number = 1, blueMultiplier:Number = 1, alphaMultiplier:Number = 1, redOffset:Number = 0, greenOffset:Number = 0, blueOffset:Number = 0, alphaOffset:Number = 0);
    public native function get color():uint;
    public native function set color(newColor:uint):void;
    public native function concat(second:ColorTransform):void;
    public native function toString():String;
}
}
