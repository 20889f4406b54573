package vantorium.wqo {
import flash.text.TextField;
public final class TextFieldEx {
    public static const TEXTAUTOSZ_FIT:String;
    public static const TEXTAUTOSZ_NONE:String;
    public static const TEXTAUTOSZ_SHRINK:String;
    public static const VALIGN_BOTTOM:String;
    public static const VALIGN_CENTER:String;
    public static const VALIGN_NONE:String;
    public static const VALIGN_TOP:String;
    public static native function setVerticalAlign(textField:TextField, valign:String):void;
    public static native function getVerticalAlign(textField:TextField):String;
    public static native function setTextAutoSize(textField:TextField, autoSz:String):void;
    public static native function getTextAutoSize(textField:TextField):String;
    public static native function setIMEEnabled(textField:TextField, isEnabled:Boolean):void;
    public static native function setNoTranslate(textField:TextField, noTranslate:Boolean):void;
    public static native function getNoTranslate(textField:TextField):Boolean;
    public static native function appendHtml(textField:TextField, newHtml:String):void;
    public static native function setImageSubstitutions(textField:TextField, substInfo:Object):void;
    public static native function updateImageSubstitution(textField:TextField, id:String, image:Object):void;
}
}
