// qzPath: a path text normalised to one separator, with its parts (drive or network share,
// directory, leaf, base name, extension) split on first use. The separator is "/" by default and
// "\" is read as one; a path is absolute when it starts with a separator, "X:" and a separator, or
// two separators (a network path, whose leading pair is kept). Characters compare one by one,
// case-sensitively. Lengths have no fixed limit.
#pragma once

#include "sdk/formats/cache/components/qz/qzCache/qzString.h"

#include <vector>

class qzPath {
public:
    static constexpr char16_t kDefaultSeparator = u'/';

    qzPath();
    qzPath(const qzPath& other);
    explicit qzPath(const qzWString& text, char16_t separator = kDefaultSeparator);
    qzPath(const char* text, char16_t separator);
    qzPath(const qzPath& a, const qzPath& b);
    qzPath(const qzWString& a, const qzWString& b);
    virtual ~qzPath();
    qzPath& operator=(const qzPath& other) { return assign(other); }

    qzPath& assign(const qzWString& text);
    qzPath& assign(const qzPath& other);
    const qzWString& text() const { return mText; }
    char16_t separator() const { return mSeparator; }

    const qzWString& pathDrive() const { return Parts().drive; }
    const qzWString& pathDirectory() const { return Parts().directory; }
    const qzWString& pathLeaf() const { return Parts().leaf; }
    const qzWString& pathBase() const { return Parts().base; }
    const qzWString& pathExtension() const { return Parts().extension; }
    // Appends drive, directory, leaf, base and extension, in that order.
    void pathParts(std::vector<qzWString>& list) const;

    bool isAbsolute() const;
    void setToCurrentDirectory();
    bool makeCurrent() const;
    // Creates the directory (one level); true when it was made or is there.
    bool makeDirectory() const;

    // The text normalised with the separator.
    static qzWString normalize(const qzWString& text, char16_t separator = kDefaultSeparator);
    // Pieces joined left to right with the separator (a drive "X:" takes the next piece directly)
    // and normalised; whether a piece is absolute plays no part.
    static qzWString joinPaths(const qzWString& a, const qzWString& b);
    static qzWString joinPaths(const qzWString& a, const qzWString& b, const qzWString& c);
    static qzWString joinPaths(const qzWString& a, const qzWString& b, const qzWString& c, const qzWString& d);

    // Narrow (UTF-8) forms: the part of a normalised text, copied into the buffer of the given size
    // (cut to fit, always terminated); false when the buffer is null or empty.
    static bool copyPathDrive(const char* text, char* buffer, size_t size);
    static bool copyPathDirectory(const char* text, char* buffer, size_t size);
    static bool copyPathLeaf(const char* text, char* buffer, size_t size);
    static bool copyPathBase(const char* text, char* buffer, size_t size);
    static bool copyPathExtension(const char* text, char* buffer, size_t size);
    static bool makeDirectoryPath(const char* text);
    static bool joinPathText(const char* a, const char* b, char* buffer, size_t size);

private:
    struct PathParts {
        qzWString drive, directory, leaf, base, extension;
    };
    const PathParts& Parts() const;
    void DropParts();

    char16_t mSeparator = kDefaultSeparator;
    qzWString mText;
    mutable PathParts* mParts = nullptr;
};
