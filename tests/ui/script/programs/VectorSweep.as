package {
public class VectorSweep {}
}

function attempt(f:Function):String {
    try {
        return String(f());
    } catch (e:Error) {
        return e.name + " " + e.errorID;
    }
}

class Animal {
    public var name:String;
    public function Animal(n:String) { name = n; }
    public function toString():String { return "Animal(" + name + ")"; }
}
class Dog extends Animal {
    public function Dog(n:String) { super(n); }
}

// Printing and joining.
var vi:Vector.<int> = new <int>[3, 1, 2];
var vn:Vector.<Number> = new <Number>[1.5, NaN, -0, Infinity];
var vs:Vector.<String> = new <String>["a", null, "c"];
var vo:Vector.<Object> = new <Object>[null, undefined, 1, "x"];
trace(vi, vn, vs, vo);
trace(vi.toString(), vi.join(), vi.join("-"), vs.join(), vo.join("|"), String(vi), "" + vn, vi.toLocaleString());
trace(new Vector.<int>(3), new Vector.<String>(2), new Vector.<Number>(2), new Vector.<Object>(2), new Vector.<Animal>(2), new Vector.<*>(2));

// Element coercion.
var conv:Vector.<int> = new Vector.<int>();
conv.push("12", 3.7, -3.7, true, null, undefined, "x", 4294967297);
trace(conv);
var convU:Vector.<uint> = new Vector.<uint>();
convU.push(-1, "5", 2.9, NaN);
trace(convU);
var convN:Vector.<Number> = new Vector.<Number>();
convN.push("1.5", null, undefined, "a", true);
trace(convN);
var convS:Vector.<String> = new Vector.<String>();
convS.push(1, null, undefined, true, 1.5);
trace(convS, convS[1] === null, convS[2] === null);
var convB:Vector.<Boolean> = new Vector.<Boolean>();
convB.push(0, 1, "", "a", null);
trace(convB);
var animals:Vector.<Animal> = new Vector.<Animal>();
animals.push(new Dog("rex"), null, new Animal("cat"));
trace(animals, attempt(function ():* { var any:* = animals; any.push(5); return any.length; }));
var dogs:Vector.<Dog> = new <Dog>[new Dog("a")];
trace(attempt(function ():* { var any:* = dogs; any[0] = new Animal("b"); return "stored"; }));

// Callbacks.
var nums:Vector.<int> = new <int>[1, 2, 3, 4, 5];
function even(x:int, i:int, v:Vector.<int>):Boolean { return x % 2 == 0; }
function big(x:int, i:int, v:Vector.<int>):Boolean { return x > 3; }
function twice(x:int, i:int, v:Vector.<int>):int { return x * 2; }
trace(nums.every(even), nums.some(even), nums.filter(even), nums.map(twice), nums.some(big), nums.every(function (x:int, i:int, v:Vector.<int>):Boolean { return x > 0; }));
var seen:Array = [];
nums.forEach(function (x:int, i:int, v:Vector.<int>):void { seen.push(i + ":" + x); });
trace(seen);
var mapped:* = nums.map(twice);
var filtered:* = nums.filter(even);
trace(mapped is Vector.<int>, filtered is Vector.<int>, mapped.length, filtered.length);
var empty:Vector.<int> = new Vector.<int>();
trace(empty.every(even), empty.some(even), empty.filter(even).length, empty.map(twice).length);

// Searching, slicing and splicing.
trace(nums.indexOf(3), nums.indexOf(3, 3), nums.indexOf(3, -3), nums.lastIndexOf(3), nums.lastIndexOf(3, 1), nums.lastIndexOf(5, -1), nums.indexOf(9));
trace(nums.slice(), nums.slice(1), nums.slice(-2), nums.slice(1, -1), nums.slice(3, 1), nums.slice(-100, 2));
var sp:Vector.<int> = new <int>[1, 2, 3, 4, 5];
trace(sp.splice(1, 2), sp);
trace(sp.splice(1, 0, 8, 9), sp);
trace(sp.splice(-1), sp);
trace(sp.splice(1, 1, "7"), sp);
var cc:Vector.<int> = nums.concat(new <int>[6, 7], new <int>[8]);
trace(cc, cc.length, nums.length, nums.concat());
trace(attempt(function ():* { var any:* = nums; return any.concat(new <Number>[1.5]); }));

// Sorting.
var sortable:Vector.<int> = new <int>[10, 9, 1, 100, -5];
trace(sortable.sort(function (a:int, b:int):Number { return a - b; }), sortable);
var words:Vector.<String> = new <String>["pear", "Apple", "fig"];
trace(words.sort(function (a:String, b:String):Number { return a.length - b.length; }));
trace(new <Number>[3, 1, 2].sort(Array.NUMERIC | Array.DESCENDING), new <String>["b", "a", "C"].sort(0));

// Fixed vectors and range errors.
var fixed:Vector.<int> = new Vector.<int>(3, true);
trace(attempt(function ():* { return fixed.push(1); }), attempt(function ():* { return fixed.pop(); }), attempt(function ():* { return fixed.shift(); }), attempt(function ():* { return fixed.unshift(1); }), attempt(function ():* { return fixed.splice(0, 1); }), attempt(function ():* { fixed.length = 2; return fixed.length; }));
trace(attempt(function ():* { return fixed[3]; }), attempt(function ():* { fixed[3] = 1; return 1; }), attempt(function ():* { return fixed[-1]; }), attempt(function ():* { return fixed.slice(0, 2); }), attempt(function ():* { return fixed.reverse(); }), attempt(function ():* { return fixed.sort(0); }));
// Names that are not whole numbers are plain property names of the dynamic class.
trace(attempt(function ():* { return nums[1.5]; }), attempt(function ():* { return nums[5]; }), attempt(function ():* { return nums["2"]; }), attempt(function ():* { return nums["-1"]; }));
var unfixed:Vector.<int> = new Vector.<int>(2, true);
unfixed.fixed = false;
trace(unfixed.push(1), unfixed, unfixed.fixed);
var pops:Vector.<String> = new <String>[];
trace(pops.pop(), pops.shift(), new Vector.<int>().pop(), new Vector.<Number>().pop(), new Vector.<Animal>().pop());

// Vector() as a function converts arrays.
var fromArray:Vector.<int> = Vector.<int>([1, "2", 3.5]);
trace(fromArray, fromArray.length, attempt(function ():* { return Vector.<int>(5); }));
var fromVector:Vector.<Number> = Vector.<Number>(new <int>[1, 2]);
trace(fromVector);
