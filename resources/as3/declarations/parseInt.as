package {
public native function parseInt(s:String = "NaN", radix:int = 0):Number;
}
