package flash.media {
import flash.events.EventDispatcher;
import flash.net.URLRequest;
public class Sound extends EventDispatcher {
    public native function Sound(stream:URLRequest = null, context:SoundLoaderContext = null);
    public native function get bytesLoaded():uint;
    public native function get bytesTotal():int;
    public native function get id3():ID3Info;
    public native function get isBuffering():Boolean;
    public native function get length():Number;
    public native function get url():String;
    public native function close():void;
    public native function load(stream:URLRequest, context:SoundLoaderContext = null):void;
    public native function play(startTime:Number = 0, loops:int = 0, sndTransform:SoundTransform = null):SoundChannel;
}
}
