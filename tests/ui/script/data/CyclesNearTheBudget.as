package {
import flash.display.Sprite;

// Objects that hold themselves, 8,000 kept (most of a budget of 8 MB) while 200,000 more are
// made and let go: only collections give those back.
public class CyclesNearTheBudget extends Sprite {
    private static function cycle(n:int):Object {
        var o:Object = {n: n};
        o.self = o;
        return o;
    }

    public function CyclesNearTheBudget() {
        var kept:Array = [];
        for (var k:int = 0; k < 8000; ++k) kept.push(cycle(k));
        var sum:Number = 0;
        for (var i:int = 0; i < 200000; ++i) sum += cycle(i).n;
        trace("kept", kept.length, "let go", sum == 199999 * 100000);
    }
}
}
