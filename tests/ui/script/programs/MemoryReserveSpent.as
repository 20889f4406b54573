package {
public class MemoryReserveSpent {}
}

// A script that catches the MemoryError, keeps all it holds and goes on allocating: the first
// error is caught as any other; the next one, with the movie's reserve spent (and no room left
// to make an error object: a catch-all takes what is thrown), ends the script rather than being
// caught over and over until the time limit.

import flash.errors.MemoryError;

var keep:Array = [];
try {
    while (true) keep.push([keep.length, "item " + keep.length]);
} catch (e:Error) {
    trace("first", e.errorID, e is MemoryError);
}

var caught:int = 0;
while (true) {
    try {
        while (true) keep.push("more " + keep.length);
    } catch (e:*) {
        if (++caught == 2) trace("caught again");
    }
}
