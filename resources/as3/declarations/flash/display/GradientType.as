package flash.display {
public final class GradientType {
    public static const LINEAR:String;
    public static const RADIAL:String;
}
}
