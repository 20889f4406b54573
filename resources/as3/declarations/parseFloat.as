package {
public native function parseFloat(s:String = "NaN"):Number;
}
