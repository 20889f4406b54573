package {
import flash.display.Sprite;

// Objects that hold themselves fill the memory budget; the script keeps 90% of them, then 99%,
// and each time makes many more it lets go at once: only collections give those back.
public class ChurnNearTheBudget extends Sprite {
    private static function cycle(n:int):Object {
        var o:Object = {n: n};
        o.self = o;
        return o;
    }

    private static function churn(percent:int):void {
        var kept:Array = [];
        try {
            while (true) kept.push(cycle(kept.length));
        } catch (e:Error) {
            kept.length = kept.length * percent / 100;
        }
        try {
            var sum:Number = 0;
            for (var i:int = 0; i < 200000; ++i) sum += cycle(i).n;
            trace(percent, "kept", "let go", sum == 199999 * 100000);
        } catch (e:Error) {
            trace(percent, "kept", e.errorID);
        }
    }

    public function ChurnNearTheBudget() {
        churn(90);
        churn(99);
    }
}
}
