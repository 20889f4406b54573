package flash.utils {
public native function setInterval(closure:Function, delay:Number, ... args):uint;
}
