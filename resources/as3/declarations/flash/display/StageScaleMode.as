package flash.display {
public final class StageScaleMode {
    public static const EXACT_FIT:String;
    public static const NO_BORDER:String;
    public static const NO_SCALE:String;
    public static const SHOW_ALL:String;
}
}
