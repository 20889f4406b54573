package flash.system {
public final class Security {
    public static const APPLICATION:String;
    public static const LOCAL_TRUSTED:String;
    public static const LOCAL_WITH_FILE:String;
    public static const LOCAL_WITH_NETWORK:String;
    public static const REMOTE:String;
    public static native function allowDomain(... domains):void;
    public static native function allowInsecureDomain(... domains):void;
    public static native function loadPolicyFile(url:String):void;
    public static native function showSettings(panel:String = "default"):void;
    public native function set exactSettings(value:Boolean):void;
}
}
