package helpers.defs {
public function twice(x:int):int {
    calls++;
    return x * 2;
}
}
