// scriptrun-flags: --memory-budget 8388608 --time-limit 0
package {
public class MemoryBudgetTexts {}
}

// Natives that make a number's text (String(n), n.toString(), [n].join()) fill the movie's 8 MiB
// budget: the first text that cannot be made, or whose buffer cannot grow, ends the filling with
// MemoryError 1000, and every text kept before it is whole. A native that gave up quietly would
// leave a missing or empty text behind.
// It runs with no time limit: the sanitizer build on a loaded machine can take longer than the default.

import flash.errors.MemoryError;

var kept:Array = [];
var caught:int = 0;
try {
    for (var i:int = 0; i < 10000000; i++) {
        var n:Number = i + 0.5;
        kept.push(String(n), n.toString(), [n].join());
    }
} catch (e:MemoryError) {
    caught = e.errorID;
}
var whole:Boolean = kept.length > 0;
for (var k:int = 0; whole && k < kept.length; k++)
    whole = typeof kept[k] == "string" && kept[k].length > 2;
kept = null;
trace("caught MemoryError", caught);
trace("every kept text whole:", whole);
trace("after the release:", String(2.5), (7.25).toString(), [1.5, 2].join());
