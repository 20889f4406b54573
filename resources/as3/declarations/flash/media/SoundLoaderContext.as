package flash.media {
public class SoundLoaderContext {
    public var bufferTime:Number;
    public var checkPolicyFile:Boolean;
    public native function SoundLoaderContext(bufferTime:Number = 1000, checkPolicyFile:Boolean = false);
}
}
