// Typed property access: 1M writes and 1M reads per run on properties of an object whose
// notifications are on. "Handle" runs go straight to the page (no owner involved); "Property" runs
// go through QelProperty::Set<T>/Get<T>, which ask and tell the owner (PropertyNotify: a set
// request, a value-set notice that emits QelObjectPropertyChanged, a get request). "Listened"
// adds one handler on the object's emitter. Every write stores a new value, so none is skipped by
// the check-equal rule.
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kValueCount = 1000000;

class BenchLamp : public QelObject {
public:
    inline static QelClassId ClassId;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(BenchLamp));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) BenchLamp(manager, name), source);
    }

    void ConstructProperties(bool first) override
    {
        Declare(kQelDataTypeNumber, "Intensity", first);
        Declare(kQelDataTypeInteger, "Count", first);
        Declare(kQelDataTypeVector, "Offset", first);
        Declare(kQelDataTypeZString, "Label", first);
    }

private:
    BenchLamp(QelManager* manager, const char* name) : QelObject(manager, name) {}

    void Declare(QelStandardDataType type, const char* name, bool first)
    {
        bool found = false;
        QelProperty p = QelProperty::Create(this, QelGetStandardDataType(type), name, nullptr, true, &found);
        if (first || !found) p.ModifyFlag(kQelPropertyFlagAnimatable, true);
        p.ModifyFlag(kQelPropertyFlagDeclared, true);
    }
};

struct Fixture {
    Fixture()
    {
        manager = QelManager::Create();
        BenchLamp::ClassId =
            manager->RegisterRuntimeClass("BenchLamp", QelObject::ClassId, &BenchLamp::Allocate, "BenchLamp", nullptr);
        lamp = manager->CreateObject(BenchLamp::ClassId, "lamp");
    }
    ~Fixture() { manager->Destroy(); }
    QelManager* manager;
    QelObject* lamp;
};

int gHeard = 0;
void Heard(const QelObjectPropertyChanged*, void*) { ++gHeard; }

template <typename T> T ValueOf(int i);
template <> double ValueOf<double>(int i) { return i * 0.5; }
template <> int ValueOf<int>(int i) { return i; }
template <> QelDouble3 ValueOf<QelDouble3>(int i) { return QelDouble3(i, i + 1.0, i + 2.0); }

template <typename T> void BM_HandleSetGet(benchmark::State& state, const char* name)
{
    Fixture fixture;
    const QelPropertyHandle handle = fixture.lamp->FindProperty(name).GetHandle();
    const QelValueType type = QelPropertyValueTraits<T>::kType;
    for (auto _ : state) {
        for (int i = 0; i < kValueCount; ++i) {
            const T value = ValueOf<T>(i);
            handle.Set(&value, type, true);
            T read{};
            handle.Get(&read, type);
            benchmark::DoNotOptimize(read);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount * 2);
}

template <typename T> void BM_PropertySetGet(benchmark::State& state, const char* name, bool listened)
{
    Fixture fixture;
    if (listened) {
        auto* handler = QelNew<QelFunctionEventHandler<QelObjectPropertyChanged>>(&Heard, nullptr);
        fixture.lamp->GetEmitter().AddListener(*handler);
    }
    QelProperty property = fixture.lamp->FindProperty(name);
    for (auto _ : state) {
        for (int i = 0; i < kValueCount; ++i) {
            property.Set<T>(ValueOf<T>(i));
            benchmark::DoNotOptimize(property.Get<T>());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount * 2);
}

// A converted pair: int values written into and read back from a "ZString" property.
void BM_PropertyIntThroughString(benchmark::State& state)
{
    Fixture fixture;
    QelProperty property = fixture.lamp->FindProperty("Label");
    for (auto _ : state) {
        for (int i = 0; i < kValueCount; ++i) {
            property.Set<int>(i);
            benchmark::DoNotOptimize(property.Get<int>());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount * 2);
}

void BM_HandleNumber(benchmark::State& s) { BM_HandleSetGet<double>(s, "Intensity"); }
void BM_PropertyNumber(benchmark::State& s) { BM_PropertySetGet<double>(s, "Intensity", false); }
void BM_PropertyNumberListened(benchmark::State& s) { BM_PropertySetGet<double>(s, "Intensity", true); }
void BM_HandleInteger(benchmark::State& s) { BM_HandleSetGet<int>(s, "Count"); }
void BM_PropertyInteger(benchmark::State& s) { BM_PropertySetGet<int>(s, "Count", false); }
void BM_HandleVector(benchmark::State& s) { BM_HandleSetGet<QelDouble3>(s, "Offset"); }
void BM_PropertyVector(benchmark::State& s) { BM_PropertySetGet<QelDouble3>(s, "Offset", false); }

BENCHMARK(BM_HandleNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyNumberListened)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleInteger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyInteger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyIntThroughString)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
