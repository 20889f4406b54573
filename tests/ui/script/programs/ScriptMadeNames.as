package {
import flash.display.Bitmap;
import flash.display.Loader;
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.SimpleButton;
import flash.display.Sprite;
import flash.text.TextField;

// Display objects made by script without a name are named "instanceN", counting every such
// object of the player from 1; the main timeline is "root1" and takes no number.
public class ScriptMadeNames extends Sprite {
    public function ScriptMadeNames() {
        trace("root", name, name == "root1");
        var made:Array = [new Sprite(), new Shape(), new MovieClip(), new TextField(), new Bitmap(),
                          new Loader(), new SimpleButton(), new Sprite()];
        var names:Array = [];
        for each (var d:* in made) names.push(d.name);
        trace(names.join(" "));
        var renamed:Sprite = made[0];
        renamed.name = "";
        trace("set empty", renamed.name == "", renamed.name == null, "[" + renamed.name + "]");
        renamed.name = "given";
        addChild(renamed);
        trace("given", renamed.name, renamed.name == "given", getChildByName("given") == renamed, getChildByName("instance2"));
        var shape:Shape = made[1];
        addChild(shape);
        trace("found by made name", getChildByName(shape.name) == shape);
        trace("next", new Sprite().name);
    }
}
}
