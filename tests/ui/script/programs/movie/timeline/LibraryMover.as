package timeline {
import flash.display.MovieClip;

// The "Mover" sprite of the library movie: three frames; the first places Kids named touched and
// kept at x = 0, the next two move both 10 pixels right each, and the third replaces kept with a
// new Kid of that name at x = 20 on another depth.
[Embed(source="../images/Clips.swf", symbol="Mover")]
public class LibraryMover extends MovieClip {
    public var touched:MovieClip;
    public var kept:MovieClip;
}
}
