// scriptrun-flags: --memory-budget 8388608 --time-limit 0
package {
public class MemoryBudgetRefills {}
}

// Stores whose storage grows by reallocation (an Array, a Vector, a ByteArray) are filled by
// appending to about 5 MB of the movie's 8 MiB budget and let go, three rounds each: the garbage
// of a round must make room for the next round's growth. Each store is held by an object that
// holds itself, so only a collection gives it back. Stores kept alive instead pass the budget
// and end the filling with MemoryError 1000.

import flash.errors.MemoryError;
import flash.utils.ByteArray;

const BYTES:int = 5000000;

function fillArray():Object {
    var a:Array = [];
    for (var i:int = 0; i < BYTES / 32; i++) a.push(i);
    return a;
}

function fillVector():Object {
    var v:Vector.<Number> = new Vector.<Number>();
    for (var i:int = 0; i < BYTES / 8; i++) v.push(i + 0.5);
    return v;
}

function fillBytes():Object {
    var b:ByteArray = new ByteArray();
    for (var i:int = 0; i < BYTES / 8; i++) b.writeDouble(i);
    return b;
}

// The store in a cycle, so that what the script lets go of stays until a collection, beside a
// block of its own: the heap's limit then rises over the filled store.
function held(store:Object):Object {
    var header:ByteArray = new ByteArray();
    header.length = 65536;
    var box:Object = {store: store, header: header};
    box.self = box;
    return box;
}

function rounds(name:String, fill:Function, keep:Boolean):void {
    var kept:Array = [];
    var done:int = 0;
    try {
        for (var r:int = 0; r < 3; r++) {
            var box:Object = held(fill());
            if (keep) kept.push(box);
            box = null;
            done++;
        }
        trace(name, keep ? "kept" : "let go", "rounds:", done);
    } catch (e:MemoryError) {
        trace(name, keep ? "kept" : "let go", "rounds:", done, "MemoryError", e.errorID);
    }
}

for each (var keep:Boolean in [false, true]) {
    rounds("Array", fillArray, keep);
    rounds("Vector", fillVector, keep);
    rounds("ByteArray", fillBytes, keep);
}
