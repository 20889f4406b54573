// QelStringHashMap: a map from a string key to two strings, in 30 fixed buckets of singly linked
// nodes (the table never grows). A new key goes to the head of its bucket; keys compare exactly.
// Iteration visits buckets 0 to 29, each from head to tail (newest key first). Nodes and the
// bucket array come from the SDK allocator.
#pragma once

#include "sdk/core/QelString.h"

#include <cstdint>

class QelStringHashMap {
public:
    static constexpr int kBucketCount = 30;

    struct Node {
        Node* next;
        QelString value;
        QelString secondValue;
        QelString key;
    };

    // {map, bucket, node}; the end iterator has bucket 0 and no node.
    class Iterator {
    public:
        Iterator(const QelStringHashMap* map, int bucket, Node* node) : mMap(map), mBucket(bucket), mNode(node) {}
        Node* operator->() const { return mNode; }
        Node& operator*() const { return *mNode; }
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return mNode == other.mNode; }
        bool operator!=(const Iterator& other) const { return mNode != other.mNode; }

    private:
        const QelStringHashMap* mMap;
        int mBucket;
        Node* mNode;
    };

    QelStringHashMap();
    ~QelStringHashMap();
    QelStringHashMap(const QelStringHashMap&) = delete;
    QelStringHashMap& operator=(const QelStringHashMap&) = delete;

    // The bucket of a key: its bytes taken as signed 8-bit values, mixed with unsigned 32-bit
    // arithmetic, modulo the bucket count.
    static int BucketOf(const char* key);

    // The node of the key; null when absent.
    Node* Find(const char* key) const;
    // Sets the values of the key's node, made at the head of its bucket when the key is new. Null
    // when a node cannot be made.
    Node* Insert(const char* key, const char* value, const char* secondValue);
    void Clear();
    int GetCount() const { return mCount; }

    Iterator begin() const;
    Iterator end() const { return Iterator(this, 0, nullptr); }

private:
    Node** mBuckets = nullptr;
    int mCount = 0;
};
