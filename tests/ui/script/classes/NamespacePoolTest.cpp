#include "../ScriptTestSupport.h"

#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePool.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include <vector>

using Vantorium::Wqo::ASString;
using Vantorium::Wqo::NamespaceKind;
using Vantorium::Wqo::NamespacePool;
using Vantorium::Wqo::ScriptValue;
using Vantorium::Wqo::instance::Namespace;

using NamespacePools = ScriptTest;

TEST_F(NamespacePools, EqualKindAndUriGiveOneNamespace)
{
    NamespacePool& pool = VM->GetNamespacePool()->GetPool();
    const size_t before = pool.GetCount(); // the VM's own package namespaces
    const ASString uri = Str("flash.geom"), other = Str("flash.text");
    ScriptValue prefix(Str("g"));
    Namespace* a = pool.GetNamespace(NamespaceKind::Public, uri, prefix);
    Namespace* b = pool.GetNamespace(NamespaceKind::Public, uri, ScriptValue());
    Namespace* c = pool.GetNamespace(NamespaceKind::Private, uri, ScriptValue());
    Namespace* d = pool.GetNamespace(NamespaceKind::Public, other, ScriptValue());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->GetPrefix().GetKind(), ScriptValue::Kind_String) << "a found namespace keeps its prefix";
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    EXPECT_EQ(pool.GetCount(), before + 3);
    EXPECT_GE(pool.Find(NamespaceKind::Private, uri), 0);
    EXPECT_EQ(pool.FindOrPublic(NamespaceKind::Public, other), d);
    EXPECT_EQ(pool.FindOrPublic(NamespaceKind::Protected, other), VM->GetPublicNamespace());
    EXPECT_EQ(d->GetPoolHandle(), VM->GetNamespacePool());
    for (Namespace* ns : {a, b, c, d}) ns->Release();
    EXPECT_EQ(pool.GetCount(), before) << "dead namespaces leave the pool";
    EXPECT_EQ(pool.Find(NamespaceKind::Public, uri), -1);
}

TEST_F(NamespacePools, CollidingKeysKeepTheirChains)
{
    NamespacePool& pool = VM->GetNamespacePool()->GetPool();
    // Enough namespaces to grow the table twice and collide on the way.
    std::vector<Namespace*> made;
    std::vector<ASString> uris;
    for (int i = 0; i < 40; ++i) uris.push_back(Str(("ns" + std::to_string(i)).c_str()));
    for (int i = 0; i < 40; ++i)
        made.push_back(pool.GetNamespace(NamespaceKind(i % 6), uris[size_t(i)], ScriptValue()));
    EXPECT_EQ(pool.GetBucketCount(), 64u);
    for (int i = 0; i < 40; i += 3) {
        made[size_t(i)]->Release();
        made[size_t(i)] = nullptr;
    }
    for (int i = 0; i < 40; ++i) {
        const int64_t at = pool.Find(NamespaceKind(i % 6), uris[size_t(i)]);
        EXPECT_EQ(at >= 0, made[size_t(i)] != nullptr) << i;
    }
    // Equal keys added twice both stay; removal takes the very object.
    Namespace* twin = pool.MakeNamespace(NamespaceKind(1), uris[1], ScriptValue());
    ASSERT_TRUE(pool.Add(twin));
    const size_t count = pool.GetCount();
    twin->Release();
    EXPECT_EQ(pool.GetCount(), count - 1);
    EXPECT_GE(pool.Find(NamespaceKind(1), uris[1]), 0);
    for (Namespace* ns : made)
        if (ns) ns->Release();
}

TEST_F(NamespacePools, TheHandleOutlivesTheVMWhileNamespacesRemain)
{
    NamespacePool& pool = VM->GetNamespacePool()->GetPool();
    const ASString uri = Str("kept");
    const int before = VM->GetNamespacePool()->GetRefCount();
    Namespace* kept = pool.GetNamespace(NamespaceKind::Public, uri, ScriptValue());
    ASSERT_NE(kept, nullptr);
    Vantorium::Wqo::NamespacePoolHandle* handle = kept->GetPoolHandle();
    EXPECT_EQ(handle->GetRefCount(), before + 1);
    VM.reset();
    EXPECT_EQ(handle->GetRefCount(), 1);
    EXPECT_EQ(handle->GetOwner(), nullptr);
    EXPECT_EQ(pool.FindOrPublic(NamespaceKind::Protected, uri), nullptr) << "no owner, no public namespace";
    EXPECT_EQ(pool.GetNamespace(NamespaceKind::Protected, uri, ScriptValue()), nullptr);
    kept->Release(); // the handle goes with it
}
