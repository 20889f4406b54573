package {
public final class QName {
    public native function QName(namespace:* = undefined, name:* = undefined);
    public native function get localName():String;
    public native function get uri():*;
    AS3 native function valueOf():QName;
    AS3 native function toString():String;
}
}
