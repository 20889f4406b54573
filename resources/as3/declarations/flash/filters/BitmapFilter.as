package flash.filters {
public class BitmapFilter {
    public native function clone():BitmapFilter;
}
}
