package {
import flash.display.Sprite;
import flash.errors.MemoryError;

// Regular expressions kept until the memory budget refuses one. A short pattern whose bounded
// repeat is written out in full compiles to far more than its text: the compiled pattern is what
// fills the budget. Once they are let go a new one has room again.
public class PatternsPastTheBudget extends Sprite {
    private static function describe(e:Error):String {
        return e.errorID + (e is MemoryError ? " MemoryError" : " " + e.name);
    }

    private static function make(made:Array, count:int):String {
        try {
            while (made.length < count) made.push(new RegExp("(?:ab|cd){1000}x", "g"));
        } catch (e:Error) {
            return "stopped by " + describe(e);
        }
        return "all " + count + " made";
    }

    public function PatternsPastTheBudget() {
        var made:Array = [];
        trace(make(made, 5000));
        made = [];
        trace("again " + make(made, 10));
        trace("again matches " + made[0].test("xx" + "cd" + new Array(1000).join("ab") + "abx"));
    }
}
}
