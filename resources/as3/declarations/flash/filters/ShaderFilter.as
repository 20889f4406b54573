package flash.filters {
public class ShaderFilter extends BitmapFilter {
    public native function ShaderFilter(shader:Object = null);
    public native function get bottomExtension():*;
    public native function set bottomExtension(value:*):void;
    public native function get leftExtension():*;
    public native function set leftExtension(value:*):void;
    public native function get rightExtension():*;
    public native function set rightExtension(value:*):void;
    public native function get shader():*;
    public native function set shader(value:*):void;
    public native function get topExtension():*;
    public native function set topExtension(value:*):void;
    override public native function clone():BitmapFilter;
}
}
