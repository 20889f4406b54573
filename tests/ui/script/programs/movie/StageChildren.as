package {
import flash.display.*;
import flash.events.*;
import flash.geom.Point;
// The stage lists the main timeline as its child 0, from the document's constructor on; what a
// script puts on the stage follows it, and the timeline keeps its place. The stage's width and
// height, bounds and hit tests span what the timeline draws as well.
public class StageChildren extends Sprite {
public function StageChildren() {
    trace("ctor", stage.numChildren, stage.contains(this), stage.getChildAt(0) == this, stage.getChildIndex(this), stage.getChildByName("root1") == this);
    var c:Sprite = new Sprite(); c.name = "c"; addChild(c);
    trace("child", stage.contains(c), contains(c));
    var s:Sprite = new Sprite(); s.name = "s"; stage.addChild(s);
    var t:Sprite = new Sprite(); t.name = "t"; stage.addChildAt(t, 1);
    trace("stage children", stage.numChildren, stage.getChildAt(1).name, stage.getChildAt(2).name, stage.getChildIndex(s), stage.getChildByName("s") == s, stage.contains(s));
    stage.swapChildrenAt(1, 2); trace("swapAt", stage.getChildAt(1).name, stage.getChildAt(2).name);
    stage.setChildIndex(s, 2); trace("setIndex", stage.getChildIndex(s), stage.getChildIndex(t));
    stage.setChildIndex(this, 2); trace("timeline stays", stage.getChildIndex(this), stage.getChildAt(0) == this);
    stage.addChild(this); stage.addChildAt(this, 1);
    trace("added again", stage.numChildren, stage.getChildIndex(this), stage.getChildAt(2).name, parent == stage);
    trace("removeAt", stage.removeChildAt(1).name, stage.numChildren);
    stage.removeChild(s); trace("removed", stage.numChildren, stage.contains(s), s.stage);
    try { stage.getChildAt(1); } catch (e:Error) { trace("range", e.errorID); }
    try { stage.removeChild(c); } catch (e:Error) { trace("not a child", e.errorID); }
    graphics.beginFill(0);
    graphics.drawRect(10, 20, 100, 50);
    trace("extent", stage.width, stage.height);
    var far:Shape = new Shape();
    far.graphics.beginFill(0);
    far.graphics.drawRect(0, 0, 5, 5);
    far.x = 300;
    stage.addChild(far);
    trace("extent with a stage child", stage.width, stage.height);
    trace("stage bounds", stage.getBounds(stage), stage.getRect(this), stage.hitTestObject(this));
    trace("stage hits", stage.hitTestPoint(50, 40, true), stage.hitTestPoint(200, 40, false), stage.hitTestPoint(200, 40, true), stage.hitTestPoint(302, 2, true));
    // Objects under a stage point: the timeline's (its own drawing, as nothing of it lies on top
    // there), then the stage's children above it.
    var cover:Shape = new Shape(); cover.name = "cover";
    cover.graphics.beginFill(0); cover.graphics.drawRect(0, 0, 400, 10);
    stage.addChild(cover);
    var low:Shape = new Shape(); low.name = "low";
    low.graphics.beginFill(0); low.graphics.drawRect(50, 0, 10, 30);
    c.addChild(low);
    for each (var at:Array in [[20, 30], [55, 5], [55, 25], [302, 2], [200, 100]]) {
        var names:Array = [];
        for each (var o:DisplayObject in stage.getObjectsUnderPoint(new Point(at[0], at[1]))) names.push(o.name);
        trace("under", at, names.join(","));
    }
    addEventListener(Event.ENTER_FRAME, function (e:Event):void {
        trace("frame", stage.numChildren, stage.contains(c), stage.getChildAt(1) == far);
        removeEventListener(Event.ENTER_FRAME, arguments.callee);
    });
}
}
}
