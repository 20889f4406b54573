package {
public class ArraySpliceLength {}
}

// splice takes the removed count off the length, holes after the last element included: the
// length never falls back to where the stored elements end.
function show(a:Array):String {
    return a.length + " [" + a[0] + "," + a[1] + "," + a[2] + "," + a[3] + "]";
}
function withHoles():Array {
    var a:Array = [1, 2, 3];
    a.length = 10;
    return a;
}

var a:Array = withHoles();
a.splice(0, 1);
trace("first of three, length 10", show(a));
a = withHoles();
a.splice(1, 1, "x", "y");
trace("one out, two in", show(a));
a = withHoles();
a.splice(2, 4);
trace("across the last element", show(a));
a = withHoles();
a.splice(7, 9);
trace("only holes past the end", show(a));
a = withHoles();
a.splice(12, 1);
trace("past the length", show(a));
a = [];
a[4294967294] = "z";
a.reverse();
a.splice(1, 1);
trace("a far element brought to the front", show(a));
a = [];
a[4294967294] = "z";
a.sort();
a.splice(0, 1);
trace("sorted, then its only element taken", a.length, a[0]);
