package {
import flash.display.Sprite;

// Objects that hold themselves fill the memory budget; the script keeps 90% of them, then 99%,
// and each time makes many more it lets go at once: only collections give those back. The kept
// ones are chained through themselves: an array holding them would grow by reallocation, which
// no collection may run in, so the fill could stop with the first round's garbage still there.
public class ChurnNearTheBudget extends Sprite {
    private static function cycle(n:int, next:Object):Object {
        var o:Object = {n: n, next: next};
        o.self = o;
        return o;
    }

    private static function churn(percent:int):void {
        var head:Object = null;
        var count:int = 0;
        try {
            while (true) {
                head = cycle(count, head);
                ++count;
            }
        } catch (e:Error) {
            // The chain runs from the newest: cut it after the share kept.
            var keep:int = count * percent / 100;
            var o:Object = head;
            for (var k:int = 1; k < keep; ++k) o = o.next;
            o.next = null;
        }
        try {
            var sum:Number = 0;
            for (var i:int = 0; i < 200000; ++i) sum += cycle(i, null).n;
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
