// QelPeripheral: where a document's objects put their bulk content when it is unloaded to save
// memory, and where it comes back from. An object clears its content only after UnloadContent
// said the content is stored, so a peripheral that cannot keep the content must answer false.
// Two peripherals exist, one process-wide instance each, made with the first manager and
// destroyed with the last: the null peripheral (nothing is stored; content stays in memory) and
// the temporary-file peripheral (QelTempFilePeripheral.h). Peripherals are not locked.
#pragma once

class QelObject;

class QelPeripheral {
public:
    virtual ~QelPeripheral() = default;

    virtual bool Reset() = 0;
    // True when the object's content is stored; the caller then clears it.
    virtual bool UnloadContent(QelObject* object) = 0;
    // True when the object's content was read back into it.
    virtual bool LoadContent(QelObject* object) = 0;
    virtual bool CanUnloadContent(QelObject* object) = 0;
    virtual bool CanLoadContent(QelObject* object) = 0;

    // The process-wide instances; the first manager makes them, the last one destroys them.
    // Creating while they exist does nothing; false when one could not be made.
    static bool CreateSharedInstances();
    static void DestroySharedInstances();
};

// Stores nothing: content stays in memory. Unloading through it therefore fails, so the caller
// keeps the content instead of throwing it away; loading fails too.
class QelNullPeripheral : public QelPeripheral {
public:
    // The shared instance; null while no manager exists.
    static QelNullPeripheral* Instance;

    bool Reset() override { return true; }
    bool UnloadContent(QelObject* object) override;
    bool LoadContent(QelObject* object) override;
    bool CanUnloadContent(QelObject* object) override;
    bool CanLoadContent(QelObject* object) override;
};
