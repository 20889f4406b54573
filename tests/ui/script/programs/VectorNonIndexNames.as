package {
public class VectorNonIndexNames {}
}

// A negative int or a fractional Number is no index of a vector but an ordinary property name:
// a read through it gives the dynamic property (undefined when there is none), never an element,
// so what it gives must be converted like any untyped value where a typed place receives it.

class Sq {
    public var s:Number = 4;
}

class Reads {
    public function run():void {
        var vi:Vector.<int> = new <int>[10, 20];
        var vn:Vector.<Number> = new <Number>[1.5];
        var vs:Vector.<String> = new <String>["ab"];
        var vq:Vector.<Sq> = new <Sq>[new Sq()];
        var i:int = -1;
        var h:Number = 0.5;
        trace("R1", vi[i], vs[i], vn[h], vq[i], i in vi, h in vs);
        var none:String = vs[i];
        var zero:int = vi[h];
        trace("R2", none, none == null, zero);
        vi[i] = "1";
        vn[i] = "xyz";
        vs[i] = 12345.5;
        vi[h] = 7;
        trace("R3", vi, vi.length, vi[i], vi[h], vn[i], vs[i]);
        var n:int = vi[i] + 1;
        var m:Number = vn[i];
        var s:String = vs[i];
        trace("R4", n, m, s, s.length, s.charAt(0), typeof s);
        var total:Number = 0;
        for (var k:int = -1; k < 2; k++) total += vi[k];
        trace("R5", total, vi[i] + vi[0], vi[i] == 1, vi[i] === 1, vi[i] is int, vs[i] is String);
        try { trace("R6", vq[i].s); } catch (e:Error) { trace("R6", e); }
        var q:Sq = vq[i];
        trace("R7", q, vq[h]);
        try { Object(vq)[i] = new Sq(); trace("R8 stored"); } catch (e:Error) { trace("R8", e); }
    }
}

new Reads().run();
