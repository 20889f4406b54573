package flash.display {
public class Shape extends DisplayObject {
}
}
