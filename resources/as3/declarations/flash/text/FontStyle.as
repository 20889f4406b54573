package flash.text {
public final class FontStyle {
    public static const BOLD:String;
    public static const BOLD_ITALIC:String;
    public static const ITALIC:String;
    public static const REGULAR:String;
}
}
