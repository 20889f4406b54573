package flash.ui {
public final class KeyLocation {
    public static const STANDARD:uint;
    public static const LEFT:uint;
    public static const RIGHT:uint;
    public static const NUM_PAD:uint;
}
}
