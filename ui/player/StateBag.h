// Wqo::StateBag: the states of a loader, a movie definition or a movie, kept by 32-bit type code,
// each counted (atomically). A bag may have a parent (a movie's bag sees the loader's): a type
// not set here is looked up there. Setting a state adds a reference and replaces the previous
// state of its type. Safe to use from several threads.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Wqo {

class LogState;

class StateBag {
public:
    enum StateType : uint32_t {
        State_None = 0,
        State_Translator = 1,
        State_Log = 2,
        State_UserEventHandler = 4,
        State_ExternalInterface = 6,
        State_MultitouchInterface = 7,
        State_TextInputHandler = 8,
        State_FileOpener = 9,
        State_ImageCreator = 11,
        State_ImageFileHandlerRegistry = 12,
        State_FontLib = 17,
        State_FontProvider = 19,
        State_FontMap = 20,
        State_TaskManager = 21,
        State_TextClipboard = 22,
        State_TextKeyMap = 23,
        State_ZlibSupport = 26,
        State_URLBuilder = 27,
        State_AS2Support = 35,
        State_AS3Support = 36,
    };

    explicit StateBag(StateBag* parent = nullptr) : pParent(parent) {}
    ~StateBag();
    StateBag(const StateBag&) = delete;
    StateBag& operator=(const StateBag&) = delete;

    // null removes the state of that type.
    void SetState(uint32_t type, RefCountImpl* state);
    // The state with a reference added, or null.
    RefCountImpl* GetStateAddRef(uint32_t type) const;
    template <typename T> Ptr<T> GetState(uint32_t type) const
    {
        return Ptr<T>::Adopt(static_cast<T*>(GetStateAddRef(type)));
    }
    LogState* GetLogState() const;
    // Sets every state of other here (other's parent not included).
    void CopyFrom(const StateBag& other);
    StateBag* GetParent() const { return pParent; }

private:
    struct Entry {
        uint32_t Type;
        RefCountImpl* pState;
    };
    mutable Lock BagLock;
    ArrayData<Entry> States;
    StateBag* pParent;
};

// The base of the states that this player defines itself.
class State : public RefCountBase<State, 2> {
public:
    explicit State(uint32_t type) : StateTypeCode(type) {}
    uint32_t GetStateType() const { return StateTypeCode; }

private:
    uint32_t StateTypeCode;
};

} // namespace Vantorium::Wqo
