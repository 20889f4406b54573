package flash.filters {
public class ConvolutionFilter extends BitmapFilter {
    public native function ConvolutionFilter(matrixX:Number = 0, matrixY:Number = 0, matrix:Array = null, divisor:Number = 1.0, bias:Number = 0.0, preserveAlpha:Boolean = true, clamp:Boolean = true, color:uint = 0, alpha:Number = 0.0);
    public native function get alpha():*;
    public native function set alpha(value:*):void;
    public native function get bias():*;
    public native function set bias(value:*):void;
    public native function get clamp():*;
    public native function set clamp(value:*):void;
    public native function get color():*;
    public native function set color(value:*):void;
    public native function get divisor():*;
    public native function set divisor(value:*):void;
    public native function get matrix():*;
    public native function set matrix(value:*):void;
    public native function get matrixX():*;
    public native function set matrixX(value:*):void;
    public native function get matrixY():*;
    public native function set matrixY(value:*):void;
    public native function get preserveAlpha():*;
    public native function set preserveAlpha(value:*):void;
    override public native function clone():BitmapFilter;
}
}
