package flash.filters {
public final class DisplacementMapFilterMode {
    public static const CLAMP:String;
    public static const COLOR:String;
    public static const IGNORE:String;
    public static const WRAP:String;
}
}
