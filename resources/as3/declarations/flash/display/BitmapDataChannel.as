package flash.display {
public final class BitmapDataChannel {
    public static const ALPHA:uint;
    public static const BLUE:uint;
    public static const GREEN:uint;
    public static const RED:uint;
}
}
