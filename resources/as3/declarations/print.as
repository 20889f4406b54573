package {
public native function print(... rest):void;
}
