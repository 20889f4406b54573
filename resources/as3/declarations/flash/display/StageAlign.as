package flash.display {
public final class StageAlign {
    public static const BOTTOM:String;
    public static const BOTTOM_LEFT:String;
    public static const BOTTOM_RIGHT:String;
    public static const LEFT:String;
    public static const RIGHT:String;
    public static const TOP:String;
    public static const TOP_LEFT:String;
    public static const TOP_RIGHT:String;
}
}
