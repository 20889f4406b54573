package {
import flash.display.Sprite;

// Children put at index 0 one after another, among children added at the end, taken from the
// front and moved to the front: indexes and order as a list of them holds them, played as the
// movie's document class.
public class DisplayFrontInsert extends Sprite {
    public function DisplayFrontInsert() {
        var box:Sprite = new Sprite();
        addChild(box);
        var made:Array = [];
        for (var i:int = 0; i < 500; i++) {
            var s:Sprite = new Sprite();
            s.name = "s" + i;
            box.addChildAt(s, 0);
            made.push(s);
        }
        trace("count", box.numChildren, box.getChildAt(0).name, box.getChildAt(499).name,
              box.getChildIndex(made[0]), box.getChildIndex(made[499]), box.getChildIndex(made[250]));
        var inOrder:Boolean = true;
        for (var k:int = 0; k < box.numChildren; k++)
            if (box.getChildAt(k) != made[499 - k] || box.getChildIndex(made[499 - k]) != k) inOrder = false;
        trace("order", inOrder, names(box, 5));
        var tail:Sprite = new Sprite();
        tail.name = "tail";
        box.addChild(tail);
        var head:Sprite = new Sprite();
        head.name = "head";
        box.addChildAt(head, 0);
        trace("ends", box.numChildren, box.getChildAt(0).name, box.getChildAt(1).name, box.getChildIndex(tail));
        for (var r:int = 0; r < 3; r++) box.removeChildAt(0);
        trace("front removed", box.numChildren, box.getChildAt(0).name, head.parent == null, made[499].parent == null);
        box.addChildAt(made[0], 0);
        trace("moved", box.getChildAt(0).name, box.getChildAt(1).name, box.getChildAt(497).name,
              box.getChildIndex(tail), box.numChildren);
        box.addChildAt(made[499], 0);
        trace("back", box.numChildren, box.getChildAt(0).name, box.getChildIndex(made[0]), made[499].parent == box,
              made[498].parent == null);
        var expected:Array = ["s499", "s0"];
        for (var e:int = 497; e >= 1; e--) expected.push("s" + e);
        expected.push("tail");
        trace("all", names(box, box.numChildren) == expected.join(","));
    }

    private function names(box:Sprite, n:int):String {
        var out:Array = [];
        for (var i:int = 0; i < n; i++) out.push(box.getChildAt(i).name);
        return out.join(",");
    }
}
}
