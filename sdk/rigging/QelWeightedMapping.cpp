#include "sdk/rigging/QelWeightedMapping.h"

#include "sdk/core/QelMemory.h"

#include <cmath>

QelWeightedMapping::QelWeightedMapping(int sourceCount, int destinationCount) { Set(sourceCount, destinationCount); }

QelWeightedMapping::~QelWeightedMapping() { Clear(); }

void QelWeightedMapping::FreeLists()
{
    for (QelArray<List*>& side : mSides) {
        for (int i = 0; i < side.GetCount(); ++i) {
            QelDelete(side[i]);
            side[i] = nullptr;
        }
    }
}

void QelWeightedMapping::Clear()
{
    FreeLists();
    mSides[kSource].Clear();
    mSides[kDestination].Clear();
}

bool QelWeightedMapping::Set(int sourceCount, int destinationCount)
{
    Clear();
    const int counts[2] = {sourceCount > 0 ? sourceCount : 0, destinationCount > 0 ? destinationCount : 0};
    bool complete = true;
    for (int s = 0; s < 2; ++s) {
        if (!mSides[s].Resize(counts[s])) {
            complete = false;
            continue;
        }
        // Resize zeroes the new slots, so an element whose list cannot be made simply has none.
        for (int i = 0; i < counts[s]; ++i) {
            mSides[s][i] = QelNew<List>();
            if (!mSides[s][i]) complete = false;
        }
    }
    return complete;
}

QelWeightedMapping::List* QelWeightedMapping::GetList(int side, int element) const
{
    if (side != kSource && side != kDestination) return nullptr;
    return mSides[side].GetAt(element);
}

int QelWeightedMapping::Add(int sourceIndex, int destinationIndex, double weight)
{
    List* source = GetList(kSource, sourceIndex);
    List* destination = GetList(kDestination, destinationIndex);
    if (!source || !destination) return -1;
    if (source->Add(Element{destinationIndex, weight}) < 0) return -1;
    const int position = destination->Add(Element{sourceIndex, weight});
    // A half-stored link would break the mirror that Normalize relies on.
    if (position < 0) source->RemoveLast();
    return position;
}

int QelWeightedMapping::GetElementCount(int side) const
{
    return side == kSource || side == kDestination ? mSides[side].GetCount() : 0;
}

int QelWeightedMapping::GetRelationCount(int side, int element) const
{
    const List* list = GetList(side, element);
    return list ? list->GetCount() : 0;
}

QelWeightedMapping::Element* QelWeightedMapping::GetRelation(int side, int element, int k)
{
    List* list = GetList(side, element);
    return list && k >= 0 && k < list->GetCount() ? &(*list)[k] : nullptr;
}

const QelWeightedMapping::Element* QelWeightedMapping::GetRelation(int side, int element, int k) const
{
    const List* list = GetList(side, element);
    return list && k >= 0 && k < list->GetCount() ? &(*list)[k] : nullptr;
}

int QelWeightedMapping::GetRelationIndex(int side, int element, int index) const
{
    const List* list = GetList(side, element);
    if (!list) return -1;
    for (int k = 0; k < list->GetCount(); ++k)
        if ((*list)[k].mIndex == index) return k;
    return -1;
}

double QelWeightedMapping::GetRelationSum(int side, int element, bool absolute) const
{
    const List* list = GetList(side, element);
    if (!list) return 0.0;
    double sum = 0.0;
    for (int k = 0; k < list->GetCount(); ++k) sum += absolute ? std::fabs((*list)[k].mWeight) : (*list)[k].mWeight;
    return sum;
}

void QelWeightedMapping::Normalize(int side, bool absolute)
{
    if (side != kSource && side != kDestination) return;
    const int other = 1 - side;
    // The mirror of an entry is the first entry of the other list that names this element. When
    // every list of the other side is in index order (as lists filled element by element are),
    // that is found with one cursor per list moving forward as this side's elements are visited
    // in order; otherwise each mirror is searched for.
    const int others = mSides[other].GetCount();
    bool ordered = true;
    for (int o = 0; o < others && ordered; ++o) {
        const List* list = mSides[other][o];
        for (int k = 1; list && k < list->GetCount() && ordered; ++k) ordered = (*list)[k - 1].mIndex <= (*list)[k].mIndex;
    }
    QelArray<int> cursors;
    if (ordered && others > 0 && !cursors.Resize(others)) ordered = false;
    for (int e = 0; e < mSides[side].GetCount(); ++e) {
        List* list = mSides[side][e];
        if (!list) continue;
        const double sum = GetRelationSum(side, e, absolute);
        for (int k = 0; k < list->GetCount(); ++k) {
            Element& entry = (*list)[k];
            const double weight = absolute ? std::fabs(entry.mWeight) : entry.mWeight;
            const double normalized = sum != 0.0 ? weight / sum : 0.0;
            entry.mWeight = normalized;
            // The mirror is looked up, never assumed: a list filled by hand may name an element
            // the other side does not have, or lack the mirror entry.
            List* mirrors = GetList(other, entry.mIndex);
            if (!mirrors) continue;
            int mirror = -1;
            if (ordered) {
                int& at = cursors[entry.mIndex];
                while (at < mirrors->GetCount() && (*mirrors)[at].mIndex < e) ++at;
                if (at < mirrors->GetCount() && (*mirrors)[at].mIndex == e) mirror = at;
            } else {
                mirror = GetRelationIndex(other, entry.mIndex, e);
            }
            if (mirror >= 0) (*mirrors)[mirror].mWeight = normalized;
        }
    }
}

QelWeightedMapping& QelWeightedMapping::operator=(const QelWeightedMapping& other)
{
    if (this == &other) return *this;
    Set(other.GetElementCount(kSource), other.GetElementCount(kDestination));
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < mSides[s].GetCount(); ++i) {
            List* mine = mSides[s][i];
            const List* theirs = other.mSides[s][i];
            if (!mine || !theirs) continue;
            for (int k = 0; k < theirs->GetCount(); ++k)
                if (mine->Add((*theirs)[k]) < 0) break;
        }
    }
    return *this;
}
