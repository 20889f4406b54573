package flash.display {
public final class StageQuality {
    public static const BEST:String;
    public static const HIGH:String;
    public static const LOW:String;
    public static const MEDIUM:String;
}
}
