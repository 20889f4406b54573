package {
import flash.display.InteractiveObject;
import flash.display.MovieClip;
import flash.display.SimpleButton;
import flash.display.Sprite;
import flash.events.Event;

// What each interactive kind reads before a script sets anything: a button takes part in tab order
// from the start, sprites and clips wait to be asked. A set value then holds either way, and each
// set sends its change event.
public class InteractiveDefaults extends Sprite {
    private function row(what:String, o:InteractiveObject):void {
        trace(what, o.tabEnabled, o.tabIndex, o.mouseEnabled, o.focusRect, o.doubleClickEnabled,
              o.hasOwnProperty("useHandCursor") ? Object(o).useHandCursor : "-");
    }

    public function InteractiveDefaults() {
        var face:Sprite = new Sprite();
        face.graphics.beginFill(0);
        face.graphics.drawRect(0, 0, 20, 20);
        var kinds:Array = [["sprite", new Sprite()], ["clip", new MovieClip()], ["button", new SimpleButton()],
                           ["button with states", new SimpleButton(face, face, face, face)]];
        for each (var k:Array in kinds) row(k[0], k[1]);

        var placed:SimpleButton = new SimpleButton();
        addChild(placed);
        row("button on the stage", placed);

        for each (k in kinds) {
            var o:InteractiveObject = k[1];
            var seen:Array = [];
            o.addEventListener("tabEnabledChange", function (e:Event):void { seen.push(e.type); });
            var before:Boolean = o.tabEnabled;
            o.tabEnabled = before;
            var same:Boolean = o.tabEnabled;
            o.tabEnabled = !before;
            trace(k[0], "set", before, "->", same, "then", !before, "->", o.tabEnabled, seen.length);
        }
    }
}
}
