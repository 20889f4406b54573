package flash.utils {
public native function setTimeout(closure:Function, delay:Number, ... args):uint;
}
