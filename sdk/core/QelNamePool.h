// Two process-wide registries of texts, both used from one thread at a time.
// QelNamePool interns names: one pooled QelString per distinct text (exact, case-sensitive match),
// handed out as a pointer that stays put until the pool is destroyed, so equal names compare
// by pointer. The pool exists between Create (first manager) and Destroy (last manager).
// QelUniqueIdRegistry numbers (name, category) pairs from 1 for the life of the process.
#pragma once

class QelString;

class QelNamePool {
public:
    // Creates an empty pool when none exists; an allocation failure leaves none.
    static void Create();
    // Frees every pooled name and the pool.
    static void Destroy();

    // The pooled copy of the name, added when missing; null treated as ""; null without a pool or
    // when the name cannot be added.
    static const QelString* Intern(const char* name);
    // Like Intern, but a null name gives null.
    static const QelString* InternNonNull(const char* name);
};

class QelUniqueIdRegistry {
public:
    class Id {
    public:
        explicit Id(int value = 0) : mValue(value) {}
        int GetValue() const { return mValue; }
        friend bool operator==(Id a, Id b) { return a.mValue == b.mValue; }
        friend bool operator!=(Id a, Id b) { return a.mValue != b.mValue; }

    private:
        int mValue;
    };

    // The pair's id; a new pair takes the next id. Null texts read as "". Id 0 only when a new pair
    // cannot be stored.
    static Id GetId(const char* name, const char* category);
};
