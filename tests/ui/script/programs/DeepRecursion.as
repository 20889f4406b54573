package {
public class DeepRecursion {}
}

class Deep {
    public function down(n:int):int { return down(n + 1) + 1; }
}

class ValueLoop {
    public function valueOf():Number {
        var self:* = this;
        return self * 2;
    }
}

class TextLoop {
    public function toString():String {
        var self:* = this;
        return "<" + self + ">";
    }
}

class GetterLoop {
    public function get value():int { return this.value + 1; }
}

function viaApply(n:int):int {
    return viaApply.apply(null, [n + 1]);
}

function viaCall(n:int):int {
    return viaCall.call(null, n + 1);
}

function shallow(n:int):int {
    return n == 0 ? 0 : 1 + shallow(n - 1);
}

function attempt(label:String, f:Function):void {
    try {
        trace(label, "returned", f());
    } catch (e:Error) {
        trace(label, e.errorID);
    }
}

attempt("method", function ():* { return new Deep().down(0); });
attempt("valueOf", function ():* { var v:* = new ValueLoop(); return v - 1; });
attempt("toString", function ():* { var t:* = new TextLoop(); return String(t); });
attempt("getter", function ():* { return new GetterLoop().value; });
attempt("apply", function ():* { return viaApply(0); });
attempt("call", function ():* { return viaCall(0); });
// The VM is still sound after each overflow, and recursion below the limit works.
attempt("shallow", function ():* { return shallow(100); });
