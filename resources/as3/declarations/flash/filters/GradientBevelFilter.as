package flash.filters {
public final class GradientBevelFilter extends BitmapFilter {
    public native function GradientBevelFilter(distance:Number = 4.0, angle:Number = 45, colors:Array = null, alphas:Array = null, ratios:Array = null, blurX:Number = 4.0, blurY:Number = 4.0, strength:Number = 1, quality:int = 1, type:String = "inner", knockout:Boolean = false);
    public native function get alphas():*;
    public native function set alphas(value:*):void;
    public native function get angle():*;
    public native function set angle(value:*):void;
    public native function get blurX():*;
    public native function set blurX(value:*):void;
    public native function get blurY():*;
    public native function set blurY(value:*):void;
    public native function get colors():*;
    public native function set colors(value:*):void;
    public native function get distance():*;
    public native function set distance(value:*):void;
    public native function get knockout():*;
    public native function set knockout(value:*):void;
    public native function get quality():*;
    public native function set quality(value:*):void;
    public native function get ratios():*;
    public native function set ratios(value:*):void;
    public native function get strength():*;
    public native function set strength(value:*):void;
    public native function get type():*;
    public native function set type(value:*):void;
    override public native function clone():BitmapFilter;
}
}
