package flash.media {
import flash.utils.ByteArray;
public final class SoundMixer {
    public static native function areSoundsInaccessible():Boolean;
    public static native function computeSpectrum(outputArray:ByteArray, FFTMode:Boolean = false, stretchFactor:int = 0):void;
    public static native function stopAll():void;
    public native function set bufferTime(value:int):void;
    public native function set soundTransform(value:SoundTransform):void;
}
}
