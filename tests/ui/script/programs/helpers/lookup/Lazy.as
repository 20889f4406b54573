package helpers.lookup {
public class Lazy {
    trace("Lazy body runs");
    public static var made:int = 0;
    public function Lazy() { made++; }
}
}
