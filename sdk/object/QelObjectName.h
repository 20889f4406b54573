// QelObjectName: the names an object carries. The initial name is the one it was created (or read)
// with, the current name the one it answers with; the name space and the extra name are free
// texts. The record knows nothing of objects or managers.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

class QelObjectName {
public:
    // Initial and current name set to name (null gives empty names).
    explicit QelObjectName(const char* name = nullptr);
    // Copies the initial and current name only.
    QelObjectName(const QelObjectName& other);
    QelObjectName& operator=(const QelObjectName&) = delete;
    ~QelObjectName() = default;

    // Sets the initial and the current name.
    void SetInitialName(const char* name);
    const char* GetInitialName() const { return mInitialName.Buffer(); }
    void SetCurrentName(const char* name);
    const char* GetCurrentName() const { return mCurrentName.Buffer(); }
    void SetNameSpace(const char* nameSpace);
    const char* GetNameSpace() const { return mNameSpace.Buffer(); }
    void SetExtraName(const char* name);
    const char* GetExtraName() const { return mExtraName.Buffer(); }

    // Takes the initial and current name of other; the name space and extra name stay.
    void CopyNames(const QelObjectName& other);
    // The current name equals the initial name byte for byte.
    bool IsNameUnchanged() const;
    // Appends the name-space levels, innermost first: "a:b:c" with ':' gives "c", "b", "a". The
    // strings are QelNew'ed and owned by the caller (QelDelete each); nothing for an empty name space.
    void GetNameSpaceArray(QelArray<QelString*>& array, char separator) const;

private:
    // Destroyed in reverse order: name space, current, initial, extra.
    QelString mExtraName;
    QelString mInitialName;
    QelString mCurrentName;
    QelString mNameSpace;
};
