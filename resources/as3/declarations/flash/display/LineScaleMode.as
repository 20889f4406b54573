package flash.display {
public final class LineScaleMode {
    public static const HORIZONTAL:String;
    public static const NONE:String;
    public static const NORMAL:String;
    public static const VERTICAL:String;
}
}
