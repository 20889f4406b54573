package flash.display {
public final class ActionScriptVersion {
    public static const ACTIONSCRIPT2:uint;
    public static const ACTIONSCRIPT3:uint;
}
}
