package flash.text {
public final class GridFitType {
    public static const NONE:String;
    public static const PIXEL:String;
    public static const SUBPIXEL:String;
}
}
