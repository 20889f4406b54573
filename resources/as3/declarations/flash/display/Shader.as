package flash.display {
import flash.utils.ByteArray;
public class Shader {
    public native function set byteCode(code:ByteArray):void;
    public native function get data():ShaderData;
    public native function set data(p:ShaderData):void;
    public native function get precisionHint():String;
    public native function set precisionHint(p:String):void;
}
}
