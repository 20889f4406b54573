package helpers.defs {
trace("calls script runs");
public var calls:int = 0;
}
