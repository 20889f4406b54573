package {
import flash.display.MovieClip;
import flash.display.Sprite;
import timeline.LibraryClip;

// The input switches of clips before a script sets them (one made by script, one from a library
// movie, the document root) and of a sprite: enabled, not a button, not tracking as a menu, the
// hand cursor on for when they become buttons; then the hand turned off and on again.
public class ClipFlags extends MovieClip {
    private static function row(what:String, s:Sprite):void {
        var clip:MovieClip = s as MovieClip;
        trace(what, clip ? clip.enabled : "-", s.buttonMode, clip ? clip.trackAsMenu : "-", s.useHandCursor);
    }

    public function ClipFlags() {
        var made:MovieClip = new MovieClip(), library:LibraryClip = new LibraryClip(), plain:Sprite = new Sprite();
        var rows:Array = [["made", made], ["library", library], ["root", this], ["sprite", plain]];
        for each (var r:Array in rows) row(r[0], r[1]);
        made.useHandCursor = false;
        made.buttonMode = true;
        made.enabled = false;
        made.trackAsMenu = true;
        row("set", made);
        made.useHandCursor = true;
        row("hand again", made);
    }
}
}
