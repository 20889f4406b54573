package flash.accessibility {
public class AccessibilityProperties {
    public native function AccessibilityProperties();
    public var description:String;
    public var forceSimple:Boolean;
    public var name:String;
    public var noAutoLabeling:Boolean;
    public var shortcut:String;
    public var silent:Boolean;
}
}
