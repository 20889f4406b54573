package {
public native function trace(... rest):void;
}
