package {
import flash.display.Shape;
import flash.display.Sprite;

// Bounds of a turned or scaled drawing come in whole twips, as the player keeps them: getBounds,
// getRect, width and height all read multiples of 0.05 and agree with each other.
public class DisplayTurnedBounds extends Sprite {
    public function DisplayTurnedBounds() {
        var rows:Array = [
            ["quarter turn", 90, 1],
            ["back quarter", -90, 1],
            ["half turn", 180, 1],
            ["eighth turn", 45, 1],
            ["thirty", 30, 1],
            ["third", 0, 1 / 3],
        ];
        for each (var row:Array in rows) {
            var s:Shape = new Shape();
            s.graphics.beginFill(0x336699);
            s.graphics.drawRect(0, 0, 100, 50);
            s.graphics.endFill();
            addChild(s);
            s.rotation = row[1];
            s.scaleX = s.scaleY = row[2];
            trace(row[0], s.getBounds(this), s.getRect(this), s.width, s.height);
        }
        // A turned container measures its child in whole twips too.
        var holder:Sprite = new Sprite();
        var inner:Shape = new Shape();
        inner.graphics.beginFill(0);
        inner.graphics.drawRect(0, 0, 100, 50);
        holder.addChild(inner);
        addChild(holder);
        holder.rotation = 90;
        trace("container", inner.getBounds(this), holder.getBounds(this), holder.width, holder.height);
    }
}
}
