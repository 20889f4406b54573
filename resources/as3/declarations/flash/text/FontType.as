package flash.text {
public final class FontType {
    public static const DEVICE:String;
    public static const EMBEDDED:String;
}
}
