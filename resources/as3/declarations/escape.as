package {
public native function escape(s:* = undefined):String;
}
