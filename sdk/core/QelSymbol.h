// QelSymbol: the id of a (name, realm) pair in a table shared by the whole process. The first time
// a pair is seen it gets the table's count as its id (0, 1, 2, ...); the same pair always gives the
// same id for the life of the process. Names and realms compare byte for byte; null reads as "".
// The table is locked, so readers on several threads may ask at once.
#pragma once

class QelSymbol {
public:
    // -1 when the table cannot grow.
    QelSymbol(const char* name, const char* realm);

    int GetId() const { return mId; }
    operator int() const { return mId; }

    // Pairs in the table.
    static int GetCount();

private:
    int mId;
};
