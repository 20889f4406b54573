package {
public class Vectors {}
}

function show(v:*):String {
    var out:Array = [];
    for (var i:int = 0; i < v.length; i++) out.push(String(v[i]));
    return out.join(",");
}

function attempt(label:String, f:Function):void {
    try {
        f();
        trace(label, "ok");
    } catch (e:Error) {
        trace(label, e.name, e.errorID);
    }
}

var vi:Vector.<int> = new Vector.<int>();
trace(vi.push(3, 1.9, -2, 7), show(vi));
vi[4] = 2147483648;
trace(vi.length, vi[4]);
vi.length = 7;
trace(vi[5], vi[6], vi.pop(), vi.shift(), vi.length, show(vi));
trace(vi.indexOf(7), vi.indexOf(99), vi.lastIndexOf(-2), vi.indexOf(1, -1), vi.indexOf(0, -1));
vi.reverse();
trace(show(vi));
var total:int = 0;
for each (var x:int in vi) total += x;
trace(total);

var vu:Vector.<uint> = new Vector.<uint>(2);
vu[0] = -1;
trace(show(vu), vu.indexOf(4294967295), vu.fixed);

var vn:Vector.<Number> = new <Number>[1.5, 0.1 + 0.2];
vn.length = 3;
trace(show(vn), vn.indexOf(NaN), vn.lastIndexOf(1.5), vn.pop());

var vs:Vector.<String> = new <String>["b", "a"];
vs.push("c", 4);
trace(show(vs), vs.indexOf("4"), vs.length, vs.shift(), show(vs));

var fv:Vector.<int> = new Vector.<int>(2, true);
trace(fv.fixed, fv.length, show(fv));
attempt("fixed push", function ():void { fv.push(1); });
attempt("fixed length", function ():void { fv.length = 5; });
attempt("fixed append", function ():void { fv[2] = 1; });
fv[1] = 9;
fv.fixed = false;
fv.push(10);
trace(show(fv), fv.fixed);
attempt("read past end", function ():void { trace(vi[vi.length]); });
attempt("write past end", function ():void { vi[vi.length + 1] = 1; });
attempt("write at end", function ():void { vi[vi.length] = 42; });
trace(show(vi));
// Array's option words sort vectors too.
var byNumber:Vector.<Number> = new <Number>[10, 9, 100];
var words:Vector.<String> = new <String>["b", "C", "a"];
trace(byNumber.sort(Array.NUMERIC).join(), byNumber.sort(0).join(), byNumber.sort(Array.NUMERIC | Array.DESCENDING).join(), words.sort(Array.CASEINSENSITIVE).join());
