package {
public final class Namespace {
    public native function Namespace(prefix:* = undefined, uri:* = undefined);
    public native function get prefix():*;
    public native function get uri():String;
    AS3 native function valueOf():String;
    AS3 native function toString():String;
}
}
