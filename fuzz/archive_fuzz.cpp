// Arbitrary bytes read as an archive. Each step takes one byte that chooses what to read next
// (string, count, object of a class, object of a base class, class tag, date, raw bytes), until
// the archive throws. Must never crash, leak or allocate beyond what the input could hold.
// Objects are limited to the fuzz classes, as every reader limits them to the classes it
// expects: each run can then free all it read, whatever the back-references were (the
// collections' own readers are checked by their tests and the file readers' fuzz targets).
// One class frees objects while the archive is still reading, as owners do that refuse or
// replace what they read: a later reference back to a freed object must be a broken file.
#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CFuzzBase;

namespace {

// Every fuzz object, so that each run frees what it read whatever the back-references were.
std::set<CFuzzBase*>& Live()
{
    static std::set<CFuzzBase*> live;
    return live;
}

// Objects made so far: an object numbered from a count taken before a read was made by it.
unsigned long long g_made = 0;

} // namespace

class CFuzzKeeper;

// The base of the fuzz classes: reading it accepts any of them.
class CFuzzBase : public CObject {
    DECLARE_SERIAL(CFuzzBase)
public:
    CFuzzBase() : m_nMade(g_made++) { Live().insert(this); }
    ~CFuzzBase() override { Live().erase(this); }
    const unsigned long long m_nMade;
    CFuzzKeeper* m_pOwner = nullptr;
};
IMPLEMENT_SERIAL(CFuzzBase, CObject, 1)

class CFuzzItem : public CFuzzBase {
    DECLARE_SERIAL(CFuzzItem)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        DWORD n = 0;
        ar >> n >> m_name >> m_value;
    }
    CString m_name;
    double m_value = 0;
};
IMPLEMENT_SERIAL(CFuzzItem, CFuzzBase, 1)

// Holds (does not own) a counted list of objects, like a frame of the tree store.
class CFuzzNode : public CFuzzBase {
    DECLARE_SERIAL(CFuzzNode)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        const ULONGLONG n = ar.ReadCount();
        for (ULONGLONG i = 0; i < n; ++i)
            m_children.push_back(ar.ReadObject(RUNTIME_CLASS(CFuzzBase)));
        ar >> m_name;
    }
    std::vector<CObject*> m_children;
    CString m_name;
};
IMPLEMENT_SERIAL(CFuzzNode, CFuzzBase, 1)

// Owns objects by key (count, then key and object per entry), as the question maps do. An
// object with an empty key is refused (freed at once); a repeated key replaces (frees) the
// object stored before. Objects it did not make by this read (back-references) are left alone.
class CFuzzKeeper : public CFuzzBase {
    DECLARE_SERIAL(CFuzzKeeper)
public:
    ~CFuzzKeeper() override
    {
        for (auto& [key, value] : m_values)
            delete value;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        const ULONGLONG n = ar.ReadCount();
        for (ULONGLONG i = 0; i < n; ++i) {
            CString key;
            ar >> key;
            const unsigned long long before = g_made;
            auto* read = static_cast<CFuzzBase*>(ar.ReadObject(RUNTIME_CLASS(CFuzzBase)));
            if (read == nullptr || read->m_nMade < before || read->m_pOwner != nullptr)
                continue;
            if (key.IsEmpty()) {
                delete read;
                continue;
            }
            read->m_pOwner = this;
            CFuzzBase*& slot = m_values[key];
            delete slot;
            slot = read;
        }
    }
    std::map<CString, CFuzzBase*> m_values;
};
IMPLEMENT_SERIAL(CFuzzKeeper, CFuzzBase, 1)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    try {
        CArchive ar(&file, CArchive::load);
        for (;;) {
            BYTE op = 0;
            ar >> op;
            switch (op % 8) {
            case 0: {
                CString s;
                ar >> s;
                break;
            }
            case 1: {
                const ULONGLONG n = ar.ReadCount();
                ar.CheckCount(n, 8);
                break;
            }
            case 2: ar.ReadObject(RUNTIME_CLASS(CFuzzNode)); break;
            case 3: ar.ReadObject(RUNTIME_CLASS(CFuzzItem)); break;
            case 4: ar.ReadObject(RUNTIME_CLASS(CFuzzBase)); break;
            case 5: {
                DWORD tag = 0;
                ar.ReadClass(nullptr, nullptr, &tag);
                break;
            }
            case 6: {
                COleDateTime dt;
                ar >> dt;
                break;
            }
            default: {
                BYTE raw[64];
                ar.Read(raw, op % 64);
                CString line;
                ar.ReadString(line);
                break;
            }
            }
        }
    } catch (CException* e) {
        e->Delete();
    }
    // Owners free what they own; everything else is freed here.
    std::vector<CFuzzBase*> unowned;
    for (CFuzzBase* o : Live())
        if (o->m_pOwner == nullptr)
            unowned.push_back(o);
    for (CFuzzBase* o : unowned)
        delete o;
    return 0;
}
