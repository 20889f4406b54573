// QelCharacterLink: the binding of one character node id: the node (not owned), the name of the
// node it is meant for, the body part's offsets and rotation-space data, and the property handles
// that carry them. A link is empty without node and template name. Copying copies the values
// (node to axis length) only: a copied record starts with invalid handles, an assigned one keeps
// its own, so a character's links never lose their link properties.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelLimits.h"

class QelNode;

// Character node ids run from 0 to 200.
inline constexpr int kQelCharacterNodeIdCount = 201;

class QelCharacterLink {
public:
    QelCharacterLink() { Reset(); }
    QelCharacterLink(const QelCharacterLink& other) { CopyValues(other); }
    QelCharacterLink& operator=(const QelCharacterLink& other)
    {
        if (this != &other) CopyValues(other);
        return *this;
    }

    // Every value back to its initial one; the link property handle becomes invalid.
    void Reset();
    bool IsEmpty() const { return !mNode && mTemplateName.IsEmpty(); }

    QelNode* mNode = nullptr;
    QelString mTemplateName;
    QelVector4 mOffsetT{0.0, 0.0, 0.0, 1.0};
    QelVector4 mOffsetR{0.0, 0.0, 0.0, 1.0};
    QelVector4 mOffsetS{1.0, 1.0, 1.0, 1.0};
    QelVector4 mParentROffset{0.0, 0.0, 0.0, 1.0};
    bool mHasRotSpace = false;
    QelLimits mRLimits;
    QelVector4 mPreRotation{0.0, 0.0, 0.0, 1.0};
    QelVector4 mPostRotation{0.0, 0.0, 0.0, 1.0};
    int mRotOrder = 0;
    double mAxisLen = 1.0;

    QelProperty mPropertyLink;
    // When a caller sets one of these, the native writers take that offset from its value.
    QelProperty mPropertyOffsetT;
    QelProperty mPropertyOffsetR;
    QelProperty mPropertyOffsetS;
    QelProperty mPropertyParentOffsetR;

private:
    void CopyValues(const QelCharacterLink& other);
};
