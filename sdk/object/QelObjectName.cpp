#include "sdk/object/QelObjectName.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

QelObjectName::QelObjectName(const char* name)
{
    SetInitialName(name);
}

QelObjectName::QelObjectName(const QelObjectName& other)
    : mInitialName(other.mInitialName), mCurrentName(other.mCurrentName)
{
}

void QelObjectName::SetInitialName(const char* name)
{
    mInitialName = name;
    mCurrentName = name;
}

void QelObjectName::SetCurrentName(const char* name)
{
    mCurrentName = name;
}

void QelObjectName::SetNameSpace(const char* nameSpace)
{
    mNameSpace = nameSpace;
}

void QelObjectName::SetExtraName(const char* name)
{
    mExtraName = name;
}

void QelObjectName::CopyNames(const QelObjectName& other)
{
    mInitialName = other.mInitialName;
    mCurrentName = other.mCurrentName;
}

bool QelObjectName::IsNameUnchanged() const
{
    return std::strcmp(mCurrentName.Buffer(), mInitialName.Buffer()) == 0;
}

void QelObjectName::GetNameSpaceArray(QelArray<QelString*>& array, char separator) const
{
    if (mNameSpace.IsEmpty()) return;
    const char* text = mNameSpace.Buffer();
    size_t end = mNameSpace.Length();
    // Innermost level first: peel the part after the last separator until none is left.
    for (;;) {
        size_t cut = end;
        while (cut > 0 && text[cut - 1] != separator) --cut;
        QelString* level = QelNew<QelString>(text + cut, end - cut);
        if (level && array.Add(level) < 0) QelDelete(level);
        if (cut == 0) break;
        end = cut - 1;
    }
}
