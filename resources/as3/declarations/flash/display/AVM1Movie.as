package flash.display {
public class AVM1Movie extends DisplayObject {
}
}
