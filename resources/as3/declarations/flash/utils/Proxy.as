package flash.utils {
public class Proxy {
    public native function Proxy();
    flash_proxy native function callProperty(name:*, ... rest):*;
    flash_proxy native function deleteProperty(name:*):Boolean;
    flash_proxy native function getDescendants(name:*):*;
    flash_proxy native function getProperty(name:*):*;
    flash_proxy native function hasProperty(name:*):Boolean;
    flash_proxy native function isAttribute(name:*):Boolean;
    flash_proxy native function nextName(index:int):String;
    flash_proxy native function nextNameIndex(index:int):int;
    flash_proxy native function nextValue(index:int):*;
    flash_proxy native function setProperty(name:*, value:*):void;
}
}
