package {
public class FloatAlgorithms {}
}
// Floating-point kernels whose every step is correctly rounded (+, -, *, /, sqrt), so each printed
// value is fixed to the last digit: n-body energy, spectral norm, sums in both orders, Newton steps.
class Body {
    public var x:Number, y:Number, z:Number, vx:Number, vy:Number, vz:Number, mass:Number;
    public function Body(x:Number, y:Number, z:Number, vx:Number, vy:Number, vz:Number, mass:Number) {
        this.x = x; this.y = y; this.z = z; this.vx = vx; this.vy = vy; this.vz = vz; this.mass = mass;
    }
}
const PI:Number = 3.141592653589793;
const SOLAR_MASS:Number = 4 * PI * PI;
const DAYS_PER_YEAR:Number = 365.24;
function makeBodies():Vector.<Body> {
    var v:Vector.<Body> = new Vector.<Body>();
    v.push(new Body(0, 0, 0, 0, 0, 0, SOLAR_MASS));
    v.push(new Body(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01,
                    1.66007664274403694e-03 * DAYS_PER_YEAR, 7.69901118419740425e-03 * DAYS_PER_YEAR,
                    -6.90460016972063023e-05 * DAYS_PER_YEAR, 9.54791938424326609e-04 * SOLAR_MASS));
    v.push(new Body(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01,
                    -2.76742510726862411e-03 * DAYS_PER_YEAR, 4.99852801234917238e-03 * DAYS_PER_YEAR,
                    2.30417297573763929e-05 * DAYS_PER_YEAR, 2.85885980666130812e-04 * SOLAR_MASS));
    v.push(new Body(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01,
                    2.96460137564761618e-03 * DAYS_PER_YEAR, 2.37847173959480950e-03 * DAYS_PER_YEAR,
                    -2.96589568540237556e-05 * DAYS_PER_YEAR, 4.36624404335156298e-05 * SOLAR_MASS));
    v.push(new Body(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01,
                    2.68067772490389322e-03 * DAYS_PER_YEAR, 1.62824170038242295e-03 * DAYS_PER_YEAR,
                    -9.51592254519715870e-05 * DAYS_PER_YEAR, 5.15138902046611451e-05 * SOLAR_MASS));
    var px:Number = 0, py:Number = 0, pz:Number = 0;
    for each (var b:Body in v) { px += b.vx * b.mass; py += b.vy * b.mass; pz += b.vz * b.mass; }
    v[0].vx = -px / SOLAR_MASS; v[0].vy = -py / SOLAR_MASS; v[0].vz = -pz / SOLAR_MASS;
    return v;
}
function energy(v:Vector.<Body>):Number {
    var e:Number = 0;
    for (var i:int = 0; i < v.length; i++) {
        var b:Body = v[i];
        e += 0.5 * b.mass * (b.vx * b.vx + b.vy * b.vy + b.vz * b.vz);
        for (var j:int = i + 1; j < v.length; j++) {
            var c:Body = v[j];
            var dx:Number = b.x - c.x, dy:Number = b.y - c.y, dz:Number = b.z - c.z;
            e -= (b.mass * c.mass) / Math.sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
    return e;
}
function advance(v:Vector.<Body>, dt:Number):void {
    var n:int = v.length;
    for (var i:int = 0; i < n; i++) {
        var b:Body = v[i];
        for (var j:int = i + 1; j < n; j++) {
            var c:Body = v[j];
            var dx:Number = b.x - c.x, dy:Number = b.y - c.y, dz:Number = b.z - c.z;
            var d2:Number = dx * dx + dy * dy + dz * dz;
            var mag:Number = dt / (d2 * Math.sqrt(d2));
            b.vx -= dx * c.mass * mag; b.vy -= dy * c.mass * mag; b.vz -= dz * c.mass * mag;
            c.vx += dx * b.mass * mag; c.vy += dy * b.mass * mag; c.vz += dz * b.mass * mag;
        }
    }
    for each (b in v) { b.x += dt * b.vx; b.y += dt * b.vy; b.z += dt * b.vz; }
}
var bodies:Vector.<Body> = makeBodies();
trace(energy(bodies));
for (var step:int = 0; step < 1000; step++) advance(bodies, 0.01);
trace(energy(bodies));
trace(bodies[1].x, bodies[2].vy, bodies[4].z);

function a(i:int, j:int):Number { return 1 / ((i + j) * (i + j + 1) / 2 + i + 1); }
function multiplyAv(v:Array, out:Array):void {
    for (var i:int = 0; i < v.length; i++) { var s:Number = 0; for (var j:int = 0; j < v.length; j++) s += a(i, j) * v[j]; out[i] = s; }
}
function multiplyAtv(v:Array, out:Array):void {
    for (var i:int = 0; i < v.length; i++) { var s:Number = 0; for (var j:int = 0; j < v.length; j++) s += a(j, i) * v[j]; out[i] = s; }
}
function spectral(n:int):Number {
    var u:Array = [], v:Array = [], t:Array = [];
    for (var i:int = 0; i < n; i++) u[i] = 1;
    for (i = 0; i < 10; i++) {
        multiplyAv(u, t); multiplyAtv(t, v);
        multiplyAv(v, t); multiplyAtv(t, u);
    }
    var vBv:Number = 0, vv:Number = 0;
    for (i = 0; i < n; i++) { vBv += u[i] * v[i]; vv += v[i] * v[i]; }
    return Math.sqrt(vBv / vv);
}
trace(spectral(10), spectral(25));

var up:Number = 0, down:Number = 0, untypedSum:* = 0;
for (var k:int = 1; k <= 2000; k++) { up += 1 / k; untypedSum += 1 / (k * k); }
for (k = 2000; k >= 1; k--) down += 1 / k;
trace(up, down, up - down, untypedSum);
var root:Number = 1;
var roots:Array = [];
for (k = 0; k < 6; k++) { root = (root + 2 / root) / 2; roots.push(root); }
trace(roots.join(" "), Math.sqrt(2), root * root - 2);
var tenth:Number = 0;
for (k = 0; k < 10; k++) tenth += 0.1;
var scaled:Array = [];
for (k = -8; k <= 8; k += 4) scaled.push(1.1 * Math.pow(10, k), 3 / Math.pow(10, k + 14));
trace(tenth, tenth == 1, 1 - tenth, 0.1 * 3, 0.7 + 0.1, 4.35 * 100, 1.15 * 100, 9.95 * 10);
trace(scaled.join(" "));
