package {
public class QNameNamespace {}
}

function fails(f:Function):String {
    try {
        f();
    } catch (e:Error) {
        return e.name + " " + e.errorID;
    }
    return "no error";
}

var n0:Namespace = new Namespace();
var n1:Namespace = new Namespace("http://a.example/");
var n2:Namespace = new Namespace("p", "http://b.example/");
var n3:Namespace = new Namespace(undefined, "http://c.example/");
var n4:Namespace = new Namespace("", "");
var n5:Namespace = new Namespace("");
trace("[" + n0.prefix + "]", "[" + n0.uri + "]", "[" + n4.prefix + "]", "[" + n4.uri + "]", "[" + n5.prefix + "]", "[" + n5.uri + "]");
trace(n1.prefix, n1.uri, n1, n1.toString(), n1.valueOf());
trace(n2.prefix, n2.uri, n3.prefix, n3.uri);
trace(fails(function ():void { new Namespace("p", ""); }));
var same:Namespace = new Namespace(n2);
trace(same.prefix, same.uri, typeof n2);

var q1:QName = new QName("http://a.example/", "item");
var q2:QName = new QName("local");
var star:QName = new QName("*");
var anyNs:QName = new QName(null, "x");
var undef:QName = new QName(undefined, "y");
var emptyNs:QName = new QName("", "z");
var fromNs:QName = new QName(n2, "w");
trace(q1.uri, q1.localName, q1, q1.toString());
trace("[" + q2.uri + "]", q2.localName, q2);
trace(star.uri, star.localName, star, anyNs.uri, anyNs);
trace(undef.uri, undef, emptyNs, fromNs.uri, fromNs);
trace(new QName(q1) === q1, new QName(q1, "other"), new QName("http://a.example/", n2), String(new QName("u", undefined)) == "u::");
var nsOfStar:Namespace = new Namespace(star);
var nsOfQ:Namespace = new Namespace(q1);
trace(nsOfStar.uri, nsOfQ.uri, nsOfQ.prefix);

var keys:Array = [];
var values:Array = [];
for (var k:String in q1) keys.push(k);
for each (var v:* in q1) values.push(v);
trace(keys.join(","), values.join(","));
keys = [];
values = [];
for (var nk:String in n2) keys.push(nk);
for each (var nv:* in n2) values.push(nv);
trace(keys.join(","), values.join(","));

var qp:* = QName.prototype;
var np:* = Namespace.prototype;
trace("[" + qp.toString() + "]", "[" + np.toString() + "]");
trace(fails(function ():void { qp.toString.call(5); }), fails(function ():void { np.toString.call(5); }));
