package {
import flash.display.Sprite;
import flash.filters.ColorMatrixFilter;

// A colour matrix takes its first twenty elements; every element after them is still converted to
// a Number (so its valueOf runs, and an error it throws reaches the script) and then ignored. An
// element whose conversion throws ends the setting: the elements before it stay set.
public class ColorMatrixElements extends Sprite {
    public function ColorMatrixElements() {
        var log:Array = [];
        var values:Array = [];
        for (var i:int = 0; i < 20; ++i) values.push(i + 1);
        values.push(new Loud("twenty-first", 7, log), new Loud("twenty-second", 8, log));
        var filter:ColorMatrixFilter = new ColorMatrixFilter(values);
        trace("constructed", filter.matrix.slice(0, 4), "converted:", log.join(","));

        log.length = 0;
        values[0] = new Loud("first", 0.5, log);
        filter.matrix = values;
        trace("set", filter.matrix.slice(0, 4), "converted:", log.join(","));

        // Only stored elements past the twentieth are converted: a far one is, the holes are not.
        log.length = 0;
        var sparse:Array = [2, 3];
        sparse[1000000] = new Loud("far", 9, log);
        filter.matrix = sparse;
        trace("sparse", filter.matrix.slice(0, 6), "converted:", log.join(","));

        var rows:Array = [];
        for (var j:int = 0; j < 20; ++j) rows.push(j % 6 == 0 ? 1 : 0);
        filter.matrix = rows;
        var failing:Array = rows.concat();
        failing[0] = 5;
        failing[22] = new Loud("failing", 0, log, true);
        try {
            filter.matrix = failing;
        } catch (e:Error) {
            trace("late error", e.message, filter.matrix[0]);
        }
        failing = rows.concat();
        failing[0] = 6;
        failing[1] = 7;
        failing[2] = new Loud("failing", 0, log, true);
        failing[3] = 8;
        try {
            filter.matrix = failing;
        } catch (e:Error) {
            trace("early error", e.message, filter.matrix.slice(0, 4));
        }
    }
}
}

class Loud {
    private var name:String;
    private var value:Number;
    private var log:Array;
    private var fails:Boolean;

    public function Loud(name:String, value:Number, log:Array, fails:Boolean = false) {
        this.name = name;
        this.value = value;
        this.log = log;
        this.fails = fails;
    }

    public function valueOf():Number {
        log.push(name);
        if (fails) throw new Error(name + " element");
        return value;
    }
}
