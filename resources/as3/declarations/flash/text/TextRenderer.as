package flash.text {
public final class TextRenderer {
    public static native function setAdvancedAntiAliasingTable(fontName:String, fontStyle:String, colorType:String,
                                                               advancedAntiAliasingTable:Array):void;
    public native function set displayMode(value:String):void;
    public native function set maxLevel(value:int):void;
}
}
