package {
import flash.display.Sprite;

// The movie LoaderEvents loads. Played itself, its root's own LoaderInfo has it as content and
// no Loader; loaded, it has the Loader's content LoaderInfo.
public class LoaderChild extends Sprite {
    public function LoaderChild() {
        trace("child constructed", loaderInfo.url, loaderInfo.content == this, loaderInfo.loader == null,
              loaderInfo.contentType, loaderInfo.actionScriptVersion);
    }
}
}
