package timeline {
import flash.display.MovieClip;

// The "Clip" sprite of the library movie: three frames ("start" on the first, "end" on the last);
// the first places a "Kid" named first, the second a Kid named second 30 pixels right and an
// unnamed box, the third removes first. The named children are members, as an authoring tool
// declares them.
[Embed(source="../images/Clips.swf", symbol="Clip")]
public class LibraryClip extends MovieClip {
    public var first:MovieClip;
    public var second:MovieClip;

    public function LibraryClip() {
        trace("LibraryClip", numChildren, currentFrame, first != null, first == getChildAt(0));
    }
}
}
