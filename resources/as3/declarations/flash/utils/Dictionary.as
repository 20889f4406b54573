package flash.utils {
public dynamic class Dictionary {
    public native function Dictionary(weakKeys:Boolean = false);
}
}
