package flash.text {
import flash.display.DisplayObject;
public final class StaticText extends DisplayObject {
    public native function get text():String;
}
}
