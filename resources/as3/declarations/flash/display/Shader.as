package flash.display {
public class Shader {
    public native function set byteCode(code:flash.utils.ByteArray):void;
    public native function get data():ShaderData;
    public native function set data(p:ShaderData):void;
    public native function get precisionHint():String;
    public native function set precisionHint(p:String):void;
}
}
