package flash.display {
public final class InterpolationMethod {
    public static const LINEAR_RGB:String;
    public static const RGB:String;
}
}
