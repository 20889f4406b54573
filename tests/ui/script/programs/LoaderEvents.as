package {
import flash.display.DisplayObject;
import flash.display.Loader;
import flash.display.LoaderInfo;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.net.URLRequest;
import flash.utils.ByteArray;

// Loaders of a movie file, of files that cannot be read or lie outside the movie's folder, of a
// protocol image without an image creator and of bytes that are no movie: the events each content
// LoaderInfo hears, in order, then unloading and loading again.
public class LoaderEvents extends Sprite {
    private var movie:Loader;
    private var completes:int = 0;

    public function LoaderEvents() {
        var fresh:LoaderInfo = new Loader().contentLoaderInfo;
        trace("fresh", fresh.bytesLoaded, fresh.bytesTotal, "[" + fresh.url + "]", "[" + fresh.loaderURL + "]",
              fresh.contentType, fresh.width, fresh.height, fresh.frameRate, fresh.swfVersion,
              fresh.actionScriptVersion, fresh.content, fresh.loader is Loader);

        movie = make("movie");
        movie.load(new URLRequest("LoaderChild.swf"));
        trace("queued", movie.content, movie.numChildren);

        make("missing").load(new URLRequest("NoSuchFile.swf"));
        make("outside").load(new URLRequest("../programs/LoaderChild.swf"));
        make("scheme").load(new URLRequest("http://example.com/LoaderChild.swf"));
        make("image").load(new URLRequest("simg://picture"));
        trace("image asked");
        var junk:ByteArray = new ByteArray();
        junk.writeUTFBytes("not a movie");
        make("bytes").loadBytes(junk);
        junk.clear();
        make("nothing").load(null);
        trace("null request queued");
    }

    private function make(name:String):Loader {
        var l:Loader = new Loader();
        l.name = name;
        addChild(l);
        var info:LoaderInfo = l.contentLoaderInfo;
        for each (var type:String in ["open", "init", "complete", "unload"]) info.addEventListener(type, heard);
        info.addEventListener(ProgressEvent.PROGRESS, progress);
        info.addEventListener(IOErrorEvent.IO_ERROR, failed);
        return l;
    }

    private function nameOf(e:Event):String {
        return LoaderInfo(e.target).loader.name;
    }

    private function progress(e:ProgressEvent):void {
        trace(nameOf(e), e.type, e.bytesLoaded == e.bytesTotal, e.bytesTotal > 0);
    }

    private function failed(e:IOErrorEvent):void {
        trace(nameOf(e), e.type, e.text);
    }

    private function heard(e:Event):void {
        var info:LoaderInfo = LoaderInfo(e.target);
        trace(nameOf(e), e.type, info.contentType);
        if (e.type != "complete" || info.loader != movie) return;
        ++completes;
        var content:DisplayObject = movie.content;
        trace("content", content == info.content, content.loaderInfo == info, content.parent == movie,
              movie.numChildren, info.url, info.swfVersion, info.width, info.height, info.frameRate,
              info.bytesLoaded == info.bytesTotal);
        if (completes == 1) {
            movie.unload();
            trace("unloaded", movie.content, movie.numChildren, info.content, info.contentType);
            movie.unload();
            movie.load(new URLRequest("LoaderChild.swf"));
        } else {
            movie.load(new URLRequest("NoSuchFile.swf"));
            trace("reloading", movie.numChildren);
        }
    }
}
}
