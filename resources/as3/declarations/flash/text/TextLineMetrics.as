package flash.text {
public class TextLineMetrics {
    public native function TextLineMetrics(x:Number = 0, width:Number = 0, height:Number = 0, ascent:Number = 0,
                                           descent:Number = 0, leading:Number = 0);
    public var ascent:Number;
    public var descent:Number;
    public var height:Number;
    public var leading:Number;
    public var width:Number;
    public var x:Number;
}
}
