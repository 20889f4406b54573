// QelConnectEvent: what QelObject::ConnectNotify is told about a connection change between two
// properties. Both owners are asked (kinds 0 and 3: the answer grants or refuses) before anything
// changes, then told before (1, 4) and after (2, 5); the source's owner always comes first.
#pragma once

class QelProperty;

enum QelConnectEventKind : int {
    kQelConnectRequest = 0,
    kQelConnectBegin = 1,
    kQelConnectEnd = 2,
    kQelDisconnectRequest = 3,
    kQelDisconnectBegin = 4,
    kQelDisconnectEnd = 5,
};

// Which end the operation was called on.
enum QelConnectEventSide : int {
    kQelConnectSideDestination = 0, // a source is connected to or removed from the destination
    kQelConnectSideSource = 1,      // a destination is connected to or removed from the source
};

struct QelConnectEvent {
    int kind;
    int side;
    QelProperty* source;
    QelProperty* destination;
};
