package helpers.defs {
public class Table {
    trace("Table body runs");
    public static const SIZE:int = LIMIT + 1;
    public static var rows:Array = [SIZE, twice(SIZE)];
    public static function describe():String { return "Table " + SIZE + " " + rows; }
}
}
