package flash.display {
public final class BlendMode {
    public static const ADD:String;
    public static const ALPHA:String;
    public static const DARKEN:String;
    public static const DIFFERENCE:String;
    public static const ERASE:String;
    public static const HARDLIGHT:String;
    public static const INVERT:String;
    public static const LAYER:String;
    public static const LIGHTEN:String;
    public static const MULTIPLY:String;
    public static const NORMAL:String;
    public static const OVERLAY:String;
    public static const SCREEN:String;
    public static const SUBTRACT:String;
}
}
