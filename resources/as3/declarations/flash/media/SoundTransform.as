package flash.media {
public final class SoundTransform {
    public native function SoundTransform(vol:Number = 1, panning:Number = 0);
    public native function get leftToLeft():Number;
    public native function set leftToLeft(value:Number):void;
    public native function get leftToRight():Number;
    public native function set leftToRight(value:Number):void;
    public native function get pan():Number;
    public native function set pan(value:Number):void;
    public native function get rightToLeft():Number;
    public native function set rightToLeft(value:Number):void;
    public native function get rightToRight():Number;
    public native function set rightToRight(value:Number):void;
    public native function get volume():Number;
    public native function set volume(value:Number):void;
}
}
