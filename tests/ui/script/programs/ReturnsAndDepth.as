package {
public class ReturnsAndDepth {}
}

// What calls give back when they return nothing, what arguments prints, and recursion past the
// frame limit through finally blocks, handlers and native callbacks: each level unwinds once.
function show(...rest):void { trace(rest); }
function args(a:*, b:*):void { trace(arguments); trace(arguments.toString(), typeof arguments.callee, arguments.length); }
var argsRef:Function = args;
argsRef();
argsRef(1, [2, 3], null, undefined, "s");
function nothing():void {}
trace(nothing());
trace(show(), typeof show());
var f:Function = function ():* {};
trace(f(), f() === undefined);
function noReturn():* { var x:int = 1; }
trace(noReturn());
function returnsNull():Object { return null; }
trace(returnsNull(), returnsNull() === null);
function untypedNoReturn() { }
trace(untypedNoReturn());
var finallies:int = 0;
var helped:int = 0;
function helper():void { helped++; }
function r(n:int):int { try { return r(n + 1); } finally { finallies++; helper(); } return 0; }
try { r(0); } catch (e:Error) { trace("r", e.errorID, finallies > 100, helped > 100, finallies == helped); }
var depthSeen:int = 0;
function s(n:int):int { depthSeen = n; try { return s(n + 1); } catch (e:Error) { return n; } return -1; }
trace("s caught at", s(0) == depthSeen);
function viaSort(n:int):int { var a:Array = [2, 1]; a.sort(function (x:*, y:*):int { return viaSort(n + 1); }); return 0; }
try { viaSort(0); } catch (e:Error) { trace("sort recursion", e.errorID); }
function viaForEach(n:int):void { var a:Array = [1]; a.forEach(function (x:*, i:int, arr:Array):void { viaForEach(n + 1); }); }
try { viaForEach(0); } catch (e:Error) { trace("forEach recursion", e.errorID); }
trace("after", [3, 1, 2].sort());
