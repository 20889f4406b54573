package helpers.defs {
trace("LIMIT script runs");
public const LIMIT:int = twice(21);
}
