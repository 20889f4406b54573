package {
import flash.display.DisplayObject;
import flash.display.Sprite;
import flash.events.Event;

// The stage sits above the main timeline in every dispatch: its capture listeners run first and
// its bubbling listeners last, for the display-list events and for events a script dispatches,
// and a stop at the stage ends the dispatch there.
public class StageListeners extends Sprite {
    public function StageListeners() {
        var log:Array = [];
        function who(o:Object):String { return o == stage ? "stage" : DisplayObject(o).name; }
        function on(e:Event):void { log.push(e.type + ":" + who(e.target) + "@" + who(e.currentTarget) + "/" + e.eventPhase); }
        function flush(tag:String):void { trace(tag, log.join(" ")); log = []; }
        trace(parent == stage, stage.contains(this));
        for each (var t:String in [Event.ADDED, Event.REMOVED, Event.ADDED_TO_STAGE, Event.REMOVED_FROM_STAGE, "ping"]) {
            stage.addEventListener(t, on, true);
            stage.addEventListener(t, on);
        }
        addEventListener(Event.ADDED, on);
        var a:Sprite = new Sprite(); a.name = "a";
        var b:Sprite = new Sprite(); b.name = "b";
        a.addChild(b);
        addChild(a); flush("add");
        a.removeChild(b); flush("remove inner");
        a.addChild(b); flush("add inner");
        removeChild(a); flush("remove");
        addChild(a);
        log = [];
        b.dispatchEvent(new Event("ping", true)); flush("bubbling");
        b.dispatchEvent(new Event("ping", false)); flush("not bubbling");
        trace(b.willTrigger("ping"), b.hasEventListener("ping"), b.willTrigger("pong"));
        var stopper:Function = function (e:Event):void { e.stopPropagation(); log.push("stopped at stage"); };
        stage.addEventListener("ping", stopper, true, 1);
        b.dispatchEvent(new Event("ping", true)); flush("stopped");
        stage.removeEventListener("ping", stopper, true);
        // The stage's own dispatch has no ancestors above it.
        stage.dispatchEvent(new Event("ping", true)); flush("at stage");
    }
}
}
