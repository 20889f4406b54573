package flash.filters {
public final class BitmapFilterQuality {
    public static const HIGH:int;
    public static const LOW:int;
    public static const MEDIUM:int;
}
}
