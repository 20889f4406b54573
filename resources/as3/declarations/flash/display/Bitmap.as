package flash.display {
public class Bitmap extends DisplayObject {
    public native function Bitmap(bitmapData:BitmapData = null, pixelSnapping:String = "never", smoothing:Boolean = true);
    public native function get bitmapData():BitmapData;
    public native function set bitmapData(value:BitmapData):void;
    public native function get pixelSnapping():String;
    public native function set pixelSnapping(value:String):void;
    public native function get smoothing():Boolean;
    public native function set smoothing(value:Boolean):void;
}
}
