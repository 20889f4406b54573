package {
public final class Boolean {
    public native function Boolean(value:* = false);
    AS3 native function toString():String;
    AS3 native function valueOf():Boolean;
}
}
