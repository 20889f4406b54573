// QelWeightedMapping: how the elements of one geometry correspond to those of another. Side 0
// (source) and side 1 (destination) hold one list per element; a list entry names an element of
// the other side with a weight. Add keeps the mirror invariant: an entry {j, w} in source list i
// has an entry {i, w} in destination list j, and conversely. Not an SDK object: made with
// QelNew / QelDelete; lists come from the SDK allocator.
// Side, element and entry indices from callers are checked: a bad one reads as empty (0, -1,
// null) and writes nothing.
#pragma once

#include "sdk/core/QelArray.h"

class QelWeightedMapping {
public:
    enum Side : int { kSource = 0, kDestination = 1 };

    struct Element {
        int mIndex;     // an element of the other side
        double mWeight;
    };

    QelWeightedMapping(int sourceCount, int destinationCount);
    ~QelWeightedMapping();

    QelWeightedMapping(const QelWeightedMapping&) = delete;
    // Copies every list of the other mapping, taking its element counts first.
    QelWeightedMapping& operator=(const QelWeightedMapping& other);

    // Frees every list, then one new empty list per element of each side. Negative counts give
    // an empty side. False when some list could not be made (that element then has none).
    bool Set(int sourceCount, int destinationCount);
    // Appends {j, weight} to source list i and {i, weight} to destination list j; the position
    // of the destination entry, or -1 (bad index, missing list, no room; nothing is added then).
    int Add(int sourceIndex, int destinationIndex, double weight);

    int GetElementCount(int side) const;
    int GetRelationCount(int side, int element) const;
    // Null for a bad side, element or position; valid until that list changes.
    Element* GetRelation(int side, int element, int k);
    const Element* GetRelation(int side, int element, int k) const;
    // The position of the first entry naming the index; -1 when none.
    int GetRelationIndex(int side, int element, int index) const;
    // The sum of the weights (of their magnitudes when absolute); 0 for a bad element.
    double GetRelationSum(int side, int element, bool absolute) const;
    // Divides the weights of each element of the side by that element's sum (magnitudes when
    // absolute), writing each new weight to the entry and to its mirror on the other side; an
    // element whose sum is 0 gets weights 0.
    void Normalize(int side, bool absolute);

    // Frees every list and both sides' arrays.
    void Clear();

private:
    using List = QelArray<Element>;

    List* GetList(int side, int element) const;
    void FreeLists();

    QelArray<List*> mSides[2];
};
