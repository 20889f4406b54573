package flash.accessibility {
public final class Accessibility {
    public static native function get active():Boolean;
    public static native function updateProperties():void;
}
}
