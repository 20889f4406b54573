package flash.filters {
public final class ColorMatrixFilter extends BitmapFilter {
    public native function ColorMatrixFilter(matrix:Array = null);
    public native function get matrix():Array;
    public native function set matrix(value:Array):void;
    override public native function clone():BitmapFilter;
}
}
