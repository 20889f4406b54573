package flash.system {
public final class SecurityPanel {
    public static const CAMERA:String;
    public static const DEFAULT:String;
    public static const DISPLAY:String;
    public static const LOCAL_STORAGE:String;
    public static const MICROPHONE:String;
    public static const PRIVACY:String;
    public static const SETTINGS_MANAGER:String;
}
}
