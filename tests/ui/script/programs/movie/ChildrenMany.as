package {
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;

// Thousands of children in one container as they come and go at both ends and inside, move,
// swap and leave for another container: after each step every child's index both ways, the
// order, and the added and removed events the container heard.
public class ChildrenMany extends Sprite {
    private var c:Sprite = new Sprite();
    private var model:Array = [];
    private var heard:Array = [];
    private var made:int = 0;
    private var seed:Number = 7;

    private function note(e:Event):void {
        heard.push(e.type.charAt(0) + DisplayObject(e.target).name);
    }

    // Every fifth child is a shape, which takes no input.
    private function make(prefix:String):DisplayObject {
        var o:DisplayObject = made % 5 == 4 ? new Shape() : new Sprite();
        o.name = prefix + made++;
        return o;
    }

    private function random(bound:int):int {
        seed = (seed * 69069 + 1) % 2147483648;
        return int(seed % bound);
    }

    private function check(what:String):void {
        var wrong:int = 0;
        if (c.numChildren != model.length) ++wrong;
        for (var i:int = 0; i < model.length; ++i) {
            if (c.getChildAt(i) != model[i]) ++wrong;
            if (c.getChildIndex(model[i]) != i) ++wrong;
            if (!c.contains(model[i]) || model[i].parent != c) ++wrong;
        }
        var ends:String = model.length ? model[0].name + ".." + model[model.length - 1].name : "-";
        var said:String = heard.length + (heard.length ? " " + heard.slice(0, 3).join(",") + ".." + heard[heard.length - 1] : "");
        trace(what + ": " + c.numChildren + " children, " + wrong + " wrong, " + ends + ", events " + said);
        heard = [];
    }

    public function ChildrenMany() {
        const N:int = 2000;
        c.name = "c";
        addChild(c);
        c.addEventListener(Event.ADDED, note);
        c.addEventListener(Event.REMOVED, note);
        var i:int, o:DisplayObject;

        for (i = 0; i < N; ++i) {
            o = make("k");
            c.addChild(o);
            model.push(o);
        }
        check("added at the end");
        trace("strangers", c.contains(new Sprite()), c.contains(c), c.contains(this));

        for (i = 0; i < model.length; i += 2) c.removeChild(model[i]);
        model = model.filter(function (x:*, k:int, a:Array):Boolean { return k % 2 == 1; });
        check("every other one removed, first to last");
        for (i = 0; i < 100; ++i) c.removeChildAt(0);
        model.splice(0, 100);
        check("the first removed 100 times");
        for (i = 0; i < 100; ++i) c.removeChildAt(c.numChildren - 1);
        model.splice(model.length - 100, 100);
        check("the last removed 100 times");

        for (i = 0; i < 300; ++i) {
            o = make("f");
            c.addChildAt(o, 0);
            model.unshift(o);
        }
        check("added at the front");
        for (i = 0; i < 200; ++i) {
            o = make("m");
            var at:int = random(model.length + 1);
            c.addChildAt(o, at);
            model.splice(at, 0, o);
        }
        check("added inside");

        for (i = 0; i < 50; ++i) {
            o = model.shift();
            c.setChildIndex(o, c.numChildren - 1);
            model.push(o);
        }
        for (i = 0; i < 50; ++i) {
            o = model.pop();
            c.setChildIndex(o, 0);
            model.unshift(o);
        }
        for (i = 0; i < 100; ++i) {
            var from:int = random(model.length), to:int = random(model.length);
            o = model[from];
            c.setChildIndex(o, to);
            model.splice(from, 1);
            model.splice(to, 0, o);
        }
        check("moved by setChildIndex");
        for (i = 0; i < 100; ++i) {
            var a:int = random(model.length), b:int = random(model.length);
            if (i % 2) c.swapChildrenAt(a, b);
            else c.swapChildren(model[a], model[b]);
            o = model[a];
            model[a] = model[b];
            model[b] = o;
        }
        check("swapped");

        var d:Sprite = new Sprite();
        d.name = "d";
        addChild(d);
        for (i = 0; i < 100; ++i) {
            o = model[random(model.length)];
            d.addChild(o);
            model.splice(model.indexOf(o), 1);
        }
        check("moved to another container");
        trace("the other container", d.numChildren, d.getChildIndex(d.getChildAt(99)));

        while (model.length > 500) {
            var k:int = random(model.length);
            c.removeChildAt(k);
            model.splice(k, 1);
        }
        check("removed anywhere");
        while (model.length) c.removeChild(model.pop());
        check("removed from the last");
    }
}
}
