package vantorium.wqo {
import flash.display.Sprite;
import flash.events.EventDispatcher;

public final class IMEEx extends EventDispatcher {
    public static native function getIMECandidateListStyle():IMECandidateListStyle;
    public static native function setIMECandidateListStyle(style:IMECandidateListStyle):void;
    public static native function SendLangBarMessage(sprite:Sprite, cmd:String, param:String):void;
    public static native function GetOSVersion():String;
    public static native function GetCompositionString():String;
}
}
