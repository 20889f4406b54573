package flash.display {
public final class CapsStyle {
    public static const NONE:String;
    public static const ROUND:String;
    public static const SQUARE:String;
}
}
