package flash.filters {
public final class DisplacementMapFilter extends BitmapFilter {
    public native function DisplacementMapFilter(mapBitmap:Object = null, mapPoint:Object = null, componentX:uint = 0, componentY:uint = 0, scaleX:Number = 0.0, scaleY:Number = 0.0, mode:String = "wrap", color:uint = 0, alpha:Number = 0.0);
    public native function get alpha():*;
    public native function set alpha(value:*):void;
    public native function get color():*;
    public native function set color(value:*):void;
    public native function get componentX():*;
    public native function set componentX(value:*):void;
    public native function get componentY():*;
    public native function set componentY(value:*):void;
    public native function get mapBitmap():*;
    public native function set mapBitmap(value:*):void;
    public native function get mapPoint():*;
    public native function set mapPoint(value:*):void;
    public native function get mode():*;
    public native function set mode(value:*):void;
    public native function get scaleX():*;
    public native function set scaleX(value:*):void;
    public native function get scaleY():*;
    public native function set scaleY(value:*):void;
    override public native function clone():BitmapFilter;
}
}
