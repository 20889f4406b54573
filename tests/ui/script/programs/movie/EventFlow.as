package {
import flash.display.Sprite;
import flash.events.Event;
import flash.events.EventPhase;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.geom.Matrix;
import flash.geom.ColorTransform;

// One event through capture, target and bubble phases, stopping, priorities, listeners changed
// during a dispatch, the event's own texts, and the geom classes' results and texts.
public class EventFlow extends Sprite {
    public function EventFlow() {
        var a:Sprite = new Sprite(); a.name = "a";
        var b:Sprite = new Sprite(); b.name = "b";
        var c:Sprite = new Sprite(); c.name = "c";
        a.addChild(b); b.addChild(c);
        function h(tag:String):Function {
            return function (e:Event):void {
                trace(tag, e.eventPhase, e.target.name, e.currentTarget.name);
            };
        }
        a.addEventListener("x", h("a-cap"), true);
        a.addEventListener("x", h("a-bub"));
        b.addEventListener("x", h("b-cap"), true);
        b.addEventListener("x", h("b-bub"));
        c.addEventListener("x", h("c-cap"), true);
        c.addEventListener("x", h("c-tgt"));
        c.addEventListener("x", h("c-tgt-hi"), false, 5);
        c.dispatchEvent(new Event("x", true));
        trace("--nobubble");
        c.dispatchEvent(new Event("x", false));
        trace("--stop");
        b.addEventListener("y", function (e:Event):void { trace("b1"); e.stopPropagation(); });
        b.addEventListener("y", function (e:Event):void { trace("b2"); });
        a.addEventListener("y", function (e:Event):void { trace("a"); });
        c.dispatchEvent(new Event("y", true));
        b.addEventListener("z", function (e:Event):void { trace("z1"); e.stopImmediatePropagation(); });
        b.addEventListener("z", function (e:Event):void { trace("z2"); });
        c.dispatchEvent(new Event("z", true));
        trace(a.hasEventListener("y"), c.hasEventListener("y"), c.willTrigger("y"), a.willTrigger("q"));
        var ev:Event = new Event("q", true, true);
        trace(ev, ev.clone(), ev.formatToString("Ev", "type", "bubbles"));
        var ret:Boolean = c.dispatchEvent(ev);
        trace(ret, ev.target == c);
        // removal during dispatch
        var f2:Function = function (e:Event):void { trace("f2"); };
        var f1:Function = function (e:Event):void { trace("f1"); c.removeEventListener("r", f2); c.addEventListener("r", function (e:Event):void { trace("f3"); }); };
        c.addEventListener("r", f1); c.addEventListener("r", f2);
        c.dispatchEvent(new Event("r"));
        c.dispatchEvent(new Event("r"));
        // geometry
        var p:Point = new Point(1, 2);
        trace(p, p.length, Point.distance(p, new Point(4, 6)), Point.interpolate(new Point(0,0), new Point(10,20), 0.25));
        trace(Point.polar(2, 0), p.add(new Point(1,1)), p.subtract(new Point(1,1)), p.clone(), p.equals(new Point(1,2)));
        p.normalize(10); trace(p); p.offset(1, 1); trace(p);
        var r:Rectangle = new Rectangle(0, 0, 10, 10);
        trace(r, r.union(new Rectangle()), r.intersection(new Rectangle(5,5,10,10)), r.intersection(new Rectangle(20,20,1,1)));
        trace(r.intersects(new Rectangle(10,0,5,5)), r.contains(10,10), r.contains(9,9), r.containsPoint(new Point(0,0)), r.containsRect(new Rectangle(1,1,9,9)));
        trace(r.topLeft, r.bottomRight, r.size, r.right, r.bottom, r.isEmpty(), new Rectangle(0,0,-1,5).isEmpty());
        var r2:Rectangle = r.clone(); r2.inflate(2, 3); trace(r2); r2.offset(1,1); trace(r2); r2.setEmpty(); trace(r2);
        trace(new Rectangle(1,1,0,0).union(new Rectangle(5,5,2,2)), new Rectangle(5,5,2,2).union(new Rectangle(1,1,0,0)));
        var m:Matrix = new Matrix();
        trace(m); m.translate(10, 20); m.scale(2, 3); trace(m);

        var mi:Matrix = m.clone(); mi.invert(); trace(mi);
        var mb:Matrix = new Matrix(); mb.createBox(2, 3, 0, 5, 6); trace(mb);
        trace(mb.transformPoint(new Point(1, 1)), mb.deltaTransformPoint(new Point(1, 1)));
        var mc:Matrix = new Matrix(1, 2, 3, 4, 5, 6); mc.concat(new Matrix(2, 0, 0, 2, 1, 1)); trace(mc);
        mc.identity(); trace(mc);
        var ct:ColorTransform = new ColorTransform(1, 0.5, 1, 1, 10, 0, 0, 0);
        trace(ct, ct.color); ct.color = 0x336699; trace(ct, ct.color.toString(16));
        var ct2:ColorTransform = new ColorTransform(0.5,0.5,0.5,0.5,1,2,3,4); ct2.concat(new ColorTransform(2,2,2,2,10,10,10,10)); trace(ct2);
    }
}
}
