#include "sdk/formats/native/QelStringHashMap.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

QelStringHashMap::QelStringHashMap()
{
    mBuckets = static_cast<Node**>(QelRealloc(nullptr, sizeof(Node*) * kBucketCount));
    if (mBuckets) std::memset(mBuckets, 0, sizeof(Node*) * kBucketCount);
}

QelStringHashMap::~QelStringHashMap()
{
    Clear();
    QelFree(mBuckets);
}

int QelStringHashMap::BucketOf(const char* key)
{
    uint32_t h = 0;
    for (const char* p = key ? key : ""; *p; ++p) {
        h = (h + uint32_t(int32_t(int8_t(*p)))) * 1025u;
        h ^= h >> 16;
    }
    h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return int(h % uint32_t(kBucketCount));
}

QelStringHashMap::Node* QelStringHashMap::Find(const char* key) const
{
    if (!mBuckets) return nullptr;
    for (Node* node = mBuckets[BucketOf(key)]; node; node = node->next)
        if (node->key == (key ? key : "")) return node;
    return nullptr;
}

QelStringHashMap::Node* QelStringHashMap::Insert(const char* key, const char* value, const char* secondValue)
{
    Node* node = Find(key);
    if (!node) {
        if (!mBuckets) return nullptr;
        node = QelNew<Node>();
        if (!node) return nullptr;
        node->key = key ? key : "";
        Node*& head = mBuckets[BucketOf(key)];
        node->next = head;
        head = node;
        ++mCount;
    }
    node->value = value ? value : "";
    node->secondValue = secondValue ? secondValue : "";
    return node;
}

void QelStringHashMap::Clear()
{
    for (int i = 0; mBuckets && i < kBucketCount; ++i) {
        while (Node* node = mBuckets[i]) {
            mBuckets[i] = node->next;
            QelDelete(node);
        }
    }
    mCount = 0;
}

QelStringHashMap::Iterator QelStringHashMap::begin() const
{
    for (int i = 0; mBuckets && i < kBucketCount; ++i)
        if (mBuckets[i]) return Iterator(this, i, mBuckets[i]);
    return end();
}

QelStringHashMap::Iterator& QelStringHashMap::Iterator::operator++()
{
    if (!mNode) return *this;
    mNode = mNode->next;
    while (!mNode && ++mBucket < kBucketCount) mNode = mMap->mBuckets[mBucket];
    if (!mNode) mBucket = 0;
    return *this;
}
