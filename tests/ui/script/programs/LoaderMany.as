package {
import flash.display.Loader;
import flash.display.Sprite;
import flash.events.Event;
import flash.net.URLRequest;

// Eighty Loaders load the same movie in one frame: each loaded root is constructed by its script
// constructor, and every one of them completes.
public class LoaderMany extends Sprite {
    private var completes:int = 0;

    public function LoaderMany() {
        for (var i:int = 0; i < 80; ++i) {
            var l:Loader = new Loader();
            l.contentLoaderInfo.addEventListener(Event.COMPLETE, done);
            l.load(new URLRequest("LoaderChild.swf"));
            addChild(l);
        }
        trace("queued", numChildren);
    }

    private function done(e:Event):void {
        if (++completes == 80) trace("all complete", completes);
    }
}
}
