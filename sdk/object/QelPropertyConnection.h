// Page-level connections of properties, the layer under QelProperty's connection operations: a
// property's connection point lives in a connection record held by the page through which the
// property is seen (records are never inherited), made on its first connection and destroyed with
// the entry, which disconnects it from every other end (silently during a bulk teardown).
// These handle forms do what the QelProperty forms do, without asking or telling the owners.
#pragma once

#include "sdk/core/QelPropertyHandle.h"

class QelConnectionFilter;
class QelConnectionPoint;

// The point of the record the property's own page holds; with create, the entry and the record
// are made when missing. Null for an invalid or unknown property, or when nothing can be made.
QelConnectionPoint* QelGetConnectionPoint(const QelPropertyHandle& property, bool create);
// The property a point belongs to; invalid for views and points without a record.
QelPropertyHandle QelGetConnectionPointProperty(const QelConnectionPoint* point);
// The type every connect operation stores: 0x2 added when neither 0x1 nor 0x2 is set, 0x4 when
// none of 0x4, 0x8 and 0x10 is.
int QelCompleteConnectionType(int type);

bool QelHandleConnectSrc(const QelPropertyHandle& destination, const QelPropertyHandle& source, int type);
// Needs both records on their own pages.
bool QelHandleDisconnectSrc(const QelPropertyHandle& destination, const QelPropertyHandle& source);
// Counts and lookups through the point's view for the filter (null: every entry).
int QelHandleGetSrcCount(const QelPropertyHandle& property, QelConnectionFilter* filter);
QelPropertyHandle QelHandleGetSrc(const QelPropertyHandle& property, QelConnectionFilter* filter, int index);
int QelHandleGetDstCount(const QelPropertyHandle& property, QelConnectionFilter* filter);
QelPropertyHandle QelHandleGetDst(const QelPropertyHandle& property, QelConnectionFilter* filter, int index);
// The same counts without making a view: an existing one is read, else the point's own list is
// filtered. For one-off questions about a list that is about to go (objects being destroyed).
int QelHandleCountUnviewed(const QelPropertyHandle& property, QelConnectionFilter* filter, bool sources);
// The descendant of the ancestor that GetNextDescendant gives after previous (the ancestor itself:
// the first), passing over those whose own page holds no connection record and so have no
// connections to read; invalid at the end.
QelPropertyHandle QelHandleNextConnectedDescendant(const QelPropertyHandle& ancestor, const QelPropertyHandle& previous);
// On the nearest record up the page chain: drop the cached views / drop every entry silently.
void QelHandleClearConnectCache(const QelPropertyHandle& property);
void QelHandleWipeAllConnections(const QelPropertyHandle& property);
