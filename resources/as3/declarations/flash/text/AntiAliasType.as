package flash.text {
public final class AntiAliasType {
    public static const ADVANCED:String;
    public static const NORMAL:String;
}
}
