package {
public final class Class {
    public native function get prototype():Object;
    public native function get length():int;
    public native function toString():String;
}
}
