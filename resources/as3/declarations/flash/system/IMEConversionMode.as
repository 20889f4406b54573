package flash.system {
public final class IMEConversionMode {
    public static const ALPHANUMERIC_FULL:String;
    public static const ALPHANUMERIC_HALF:String;
    public static const CHINESE:String;
    public static const JAPANESE_HIRAGANA:String;
    public static const JAPANESE_KATAKANA_FULL:String;
    public static const JAPANESE_KATAKANA_HALF:String;
    public static const KOREAN:String;
    public static const UNKNOWN:String;
}
}
