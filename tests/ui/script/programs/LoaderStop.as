package {
import flash.display.Loader;
import flash.display.LoaderInfo;
import flash.display.Sprite;
import flash.events.Event;
import flash.net.URLRequest;

// Two movies whose code runs interval timers: the one unloaded keeps ticking, the one unloaded and
// stopped does not.
public class LoaderStop extends Sprite {
    private var kept:Loader = new Loader();
    private var dropped:Loader = new Loader();

    public function LoaderStop() {
        kept.contentLoaderInfo.addEventListener(Event.COMPLETE, loaded);
        dropped.contentLoaderInfo.addEventListener(Event.COMPLETE, loaded);
        kept.contentLoaderInfo.addEventListener(Event.UNLOAD, unloaded);
        dropped.contentLoaderInfo.addEventListener(Event.UNLOAD, unloaded);
        kept.load(new URLRequest("LoaderStopKept.swf"));
        dropped.load(new URLRequest("LoaderStopDropped.swf"));
    }

    private function loaded(e:Event):void {
        var loader:Loader = LoaderInfo(e.target).loader;
        trace("complete", loader == kept ? "kept" : "dropped");
        if (loader == kept) kept.unload();
        else dropped.unloadAndStop(false);
        trace("children", loader.numChildren);
    }

    private function unloaded(e:Event):void {
        trace("unload", LoaderInfo(e.target).loader == kept ? "kept" : "dropped");
    }
}
}
