package {
public native function parseFloat(s:String = ""):Number;
}
