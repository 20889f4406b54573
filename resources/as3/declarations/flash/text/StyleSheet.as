package flash.text {
import flash.events.EventDispatcher;
public dynamic class StyleSheet extends EventDispatcher {
    public native function StyleSheet();
    public native function get styleNames():Array;
    public native function clear():void;
    public native function getStyle(styleName:String):Object;
    public native function parseCSS(CSSText:String):void;
    public native function setStyle(styleName:String, styleObject:Object):void;
    public native function transform(formatObject:Object):TextFormat;
}
}
