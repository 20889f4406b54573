package flash.media {
import flash.events.EventDispatcher;
public final class Microphone extends EventDispatcher {
    public static native function getMicrophone(index:int = -1):Microphone;
    public native function get activityLevel():Number;
    public native function get gain():Number;
    public native function set gain(value:Number):void;
    public native function get index():int;
    public native function get muted():Boolean;
    public native function get name():String;
    public native function get rate():int;
    public native function set rate(value:int):void;
    public native function get silenceLevel():Number;
    public native function get silenceTimeout():int;
    public native function get soundTransform():SoundTransform;
    public native function set soundTransform(value:SoundTransform):void;
    public native function get useEchoSuppression():Boolean;
    public native function setLoopBack(state:Boolean = true):void;
    public native function setSilenceLevel(level:Number, timeout:int = -1):void;
    public native function setUseEchoSuppression(on:Boolean):void;
}
}
