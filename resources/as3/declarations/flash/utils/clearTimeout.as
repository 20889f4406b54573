package flash.utils {
public native function clearTimeout(id:uint):void;
}
