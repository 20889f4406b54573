package {
import flash.display.SimpleButton;
import flash.display.Sprite;

// Values as the player keeps them (whole twips, rotation within -180 .. 180), the defaults of a new
// sprite, and tabEnabled, which follows buttonMode until it is set; played as the movie's
// document class.
public class DisplayStoredValues extends Sprite {
    public function DisplayStoredValues() {
        var s:Sprite = new Sprite();
        s.x = 10.123;
        s.y = 3.999;
        trace("twips", s.x, s.y);
        for each (var angle:Number in [270, 540, -190, 90]) {
            s.rotation = angle;
            trace("rotation", angle, s.rotation);
        }
        var empty:Sprite = new Sprite();
        empty.width = 50;
        trace("empty", empty.width, empty.name.indexOf("instance") == 0);
        trace("defaults", empty.mouseEnabled, empty.mouseChildren, empty.buttonMode, empty.useHandCursor);
        var rows:Array = [["plain", false, null], ["button", true, null], ["buttonSetFalse", true, false],
                          ["plainSetTrue", false, true]];
        for each (var row:Array in rows) {
            var t:Sprite = new Sprite();
            t.buttonMode = row[1];
            if (row[2] != null) t.tabEnabled = row[2];
            trace("tabEnabled", row[0], t.tabEnabled);
        }
        var toggled:Sprite = new Sprite();
        toggled.buttonMode = true;
        toggled.buttonMode = false;
        trace("tabEnabled toggled", toggled.tabEnabled);
        trace("tabEnabled SimpleButton", new SimpleButton().tabEnabled);
    }
}
}
