package flash.display {
public final class StageDisplayState {
    public static const FULL_SCREEN:String;
    public static const FULL_SCREEN_INTERACTIVE:String;
    public static const NORMAL:String;
}
}
