package flash.filters {
public final class BitmapFilterType {
    public static const FULL:String;
    public static const INNER:String;
    public static const OUTER:String;
}
}
