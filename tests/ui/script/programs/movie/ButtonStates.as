package {
import flash.display.DisplayObject;
import flash.display.SimpleButton;
import flash.display.Sprite;

// A button's four states: set by the constructor, replaced one by one (an object of another
// container leaves it), emptied, and kept when the button joins the display list.
public class ButtonStates extends Sprite {
    private function square(name:String, size:Number):Sprite {
        var s:Sprite = new Sprite();
        s.name = name;
        s.graphics.beginFill(0x336699);
        s.graphics.drawRect(0, 0, size, size);
        s.graphics.endFill();
        return s;
    }

    private function states(b:SimpleButton):String {
        var out:Array = [];
        for each (var d:DisplayObject in [b.upState, b.overState, b.downState, b.hitTestState])
            out.push(d == null ? "null" : d.name);
        return out.join(",");
    }

    public function ButtonStates() {
        var up:Sprite = square("up", 10), over:Sprite = square("over", 12), down:Sprite = square("down", 14);
        var hit:Sprite = square("hit", 50);
        var b:SimpleButton = new SimpleButton(up, over, down, hit);
        trace("made", states(b), b.upState == up, b.hitTestState == hit);

        var holder:Sprite = new Sprite();
        addChild(holder);
        var face:Sprite = square("face", 20);
        holder.addChild(face);
        b.overState = face;
        trace("over replaced", states(b), b.overState == face, holder.contains(face), holder.numChildren);

        b.downState = null;
        trace("down emptied", states(b));
        b.upState = up;
        trace("same up again", states(b));

        addChild(b);
        trace("on stage", states(b), b.stage == stage, b.width, b.height);
        b.upState = square("big", 30);
        trace("up replaced", states(b), b.width, b.height);
    }
}
}
