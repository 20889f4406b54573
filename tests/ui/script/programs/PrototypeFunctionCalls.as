package { public class PrototypeFunctionCalls {} }

// The methods classes copy onto their prototypes, reached by their public names as code compiled
// without the AS3 namespace reaches them, called through call and apply with another this.
namespace pub = "";

var d:Date = new Date(1000);
trace("getTime", Date.prototype.pub::getTime.call(d), Date.prototype.pub::getTime.apply(d, []));
var setTime:Function = Date.prototype.pub::setTime;
trace("setTime", setTime.call(d, 5), d.time, setTime.apply(d, [7]), d.time);
trace("exec", RegExp.prototype.pub::exec.call(/b+/, "abbc"), RegExp.prototype.pub::test.apply(/x/, ["abc"]));
trace("error", Error.prototype.pub::toString.call(new RangeError("m")));
try {
    Date.prototype.pub::getTime.call({});
} catch (e:TypeError) {
    trace("other this", e.errorID);
}
trace("call and apply", typeof setTime.call, typeof setTime.apply);
trace("length", setTime.length, Date.prototype.pub::setFullYear.length, Date.prototype.pub::getTime.length,
      RegExp.prototype.pub::exec.length);
