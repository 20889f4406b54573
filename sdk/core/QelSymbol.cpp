#include "sdk/core/QelSymbol.h"

#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"

#include <cstring>
#include <mutex>

namespace {

struct SymbolKey {
    QelString name;
    QelString realm;
};

struct SymbolLess {
    bool operator()(const SymbolKey& a, const SymbolKey& b) const
    {
        const int byName = std::strcmp(a.name.Buffer(), b.name.Buffer());
        return byName != 0 ? byName < 0 : std::strcmp(a.realm.Buffer(), b.realm.Buffer()) < 0;
    }
};

struct SymbolTable {
    std::mutex lock;
    QelRedBlackTree<SymbolKey, int, SymbolLess> ids;
};

SymbolTable& Table()
{
    static SymbolTable table;
    return table;
}

} // namespace

QelSymbol::QelSymbol(const char* name, const char* realm) : mId(-1)
{
    const SymbolKey key{QelString(name ? name : ""), QelString(realm ? realm : "")};
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const int next = table.ids.GetCount();
    const auto result = table.ids.Insert(key, next);
    if (result.node) mId = result.node->value;
}

int QelSymbol::GetCount()
{
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.ids.GetCount();
}
