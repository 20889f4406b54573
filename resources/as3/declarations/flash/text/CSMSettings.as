package flash.text {
public final class CSMSettings {
    public native function CSMSettings(fontSize:Number, insideCutoff:Number, outsideCutoff:Number);
    public var fontSize:Number;
    public var insideCutoff:Number;
    public var outsideCutoff:Number;
}
}
