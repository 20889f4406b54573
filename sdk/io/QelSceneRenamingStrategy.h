// QelSceneRenamingStrategy: the renaming strategy of the scene name converter. Encoding (direction
// 0) replaces name-space separators and characters a format cannot store, marks names that differ
// from a name in use only by case ("_ncl2_" with case masks) and numbers exact repeats ("_ncl1_");
// decoding (any other direction) undoes the suffixes and the separator change. The encoding runs
// in passes (SetMode): 2 marks only case clashes, 1 numbers only exact clashes, 0 does both; names
// in use are forgotten whenever the pass changes. Name-space clashes between unrelated nodes are
// marked with "_NSclash" + a number by ResolveNameSpaceClashes and removed by
// RemoveNameSpaceClashSuffixes. The node walks keep their own stacks, so any depth is fine.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/io/QelNameRecord.h"
#include "sdk/io/QelRenamingStrategy.h"

class QelNode;

class QelSceneRenamingStrategy : public QelRenamingStrategy {
public:
    static constexpr int kPassBoth = 0;
    static constexpr int kPassExactClashes = 1;
    static constexpr int kPassCaseClashes = 2;

    explicit QelSceneRenamingStrategy(int direction);
    ~QelSceneRenamingStrategy() override;

    // Does nothing: the names in use go with the pass (SetMode).
    void Clear() override;
    // Rename.
    bool MakeUnique(QelObjectName& name) override;
    // Null: a scene strategy is made for one conversion.
    QelRenamingStrategy* CreateNew() override;

    // EncodeObjectName for direction 0, else DecodeObjectName.
    bool Rename(QelObjectName& name);

    virtual const char* GetNameSpacePrefix() const;
    // The separator replaced in names (from) and the one put in its place (to); the first
    // character of the to separator marks name spaces.
    virtual void SetFromSeparator(const QelString& separator);
    virtual void SetToSeparator(const QelString& separator);
    // When set, names that differ from a name in use only by case are left alone (encoding only).
    virtual void SetKeepCaseClashes(bool keep);
    // When set, every byte but ASCII letters, digits and the to separator becomes "_".
    virtual void SetReplaceInvalidCharacters(bool replace);
    // When set, a name starting with a digit gets "_" in front (encoding only).
    virtual void SetPrefixLeadingDigit(bool prefix);
    // Encoding escapes "_NSclash" in original names, so that a decoder removing the marks it
    // finds gives them back; off for the modes that remove such marks themselves.
    void SetEscapeNameSpaceMarks(bool escape) { mEscapeNameSpaceMarks = escape; }

    // Below and including the node, a name-space component that a node introduces (one its
    // ancestors do not have) and that another node introduced before, in depth-first order, gets
    // "_NSclash" + a count, in the node and in its descendants. Always false.
    virtual bool ResolveNameSpaceClashes(QelNode* node, bool top);
    // Removes every "_NSclash" mark with the text up to the to separator after it, below and
    // including the node. Always false.
    virtual bool RemoveNameSpaceClashSuffixes(QelNode* node);
    // Adds the name-space components of the node's ancestors, nearest first, each once. The
    // strings are QelNew'ed; the caller QelDeletes them.
    virtual void CollectAncestorNameSpaces(QelNode* node, QelArray<QelString*>& list);
    // In the node and its descendants, the first name-space component equal to from becomes to.
    // Always false.
    virtual bool ReplaceNameSpace(QelNode* node, const QelString& from, const QelString& to);
    // One record in either direction; true when a clash suffix was written or removed.
    virtual bool EncodeObjectName(QelObjectName& name);
    virtual bool DecodeObjectName(QelObjectName& name);
    // Every byte that is not an ASCII letter or digit or the to separator's first character
    // becomes the replacement's first character. Without keepNameSpace the part before the last
    // to separator is taken off into the name-space prefix first (itself replaced), and the name
    // keeps the rest. Returns the name.
    virtual QelString& ReplaceInvalidCharacters(QelString& name, const char* replacement, bool keepNameSpace);

    // Sets the pass; a different pass forgets the names in use.
    void SetMode(int pass);
    int GetMode() const { return mPass; }
    int GetDirection() const { return mDirection; }

private:
    char ToSeparatorChar() const { return mToSeparator.IsEmpty() ? '\0' : mToSeparator[0]; }
    // The node takes the name, and the name space before the name's last to separator.
    void SetNodeName(QelNode* node, const QelString& name) const;
    // The first occurrence of from that is a whole name-space component of name becomes to;
    // false when there is none.
    bool ReplaceComponent(QelString& name, const QelString& from, const QelString& to) const;
    // The non-empty components of a name space, in order (QelNew'ed).
    void SplitNameSpace(const char* nameSpace, QelArray<QelString*>& components) const;

    int mDirection;
    int mPass = kPassBoth;
    QelNameRecordTable mNamesInUse{true};
    QelNameRecordTable mNameSpacesInUse;
    bool mKeepCaseClashes = false;
    bool mReplaceInvalidCharacters = true;
    bool mPrefixLeadingDigit = false;
    bool mEscapeNameSpaceMarks = false;
    QelString mNameSpacePrefix;
    QelString mFromSeparator{":"};
    QelString mToSeparator{":"};
};
