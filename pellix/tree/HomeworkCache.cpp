#include "pellix/tree/HomeworkCache.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/values/FileName.h"

namespace pellix::tree {

CHomeworkCache::CHomeworkCache()
    : CHomeworkCache([](CBoxtreeDoc& doc, const CString& path) { return doc.OnOpenDocument(path, TRUE); })
{
}

CHomeworkCache::CHomeworkCache(Opener opener) : m_opener(std::move(opener)) {}

CHomeworkCache::~CHomeworkCache() = default;

CString CHomeworkCache::Key(const CString& path)
{
    CString key = path;
    key.MakeLower();
    return key;
}

BOOL CHomeworkCache::Open(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc)
{
    doc.reset();
    const CString key = Key(path);
    auto it = m_docs.find(key);
    if (it != m_docs.end()) {
        if (!CFileName(path).Exist()) {
            // The medium went: nobody may keep working on (or save) what it held.
            m_docs.erase(it);
            return FALSE;
        }
        // A file that failed to open stays failed until the next search empties the cache:
        // handing out its half-read tree as open would let a view save it over the file.
        if (!it->second.opened)
            return FALSE;
        doc = it->second.doc;
        return TRUE;
    }
    Entry entry{std::make_shared<CBoxtreeDoc>(), FALSE};
    entry.doc->m_bAutoDelete = FALSE;
    entry.opened = m_opener(*entry.doc, path);
    const BOOL opened = entry.opened;
    if (opened)
        doc = entry.doc;
    m_docs.emplace(key, std::move(entry));
    return opened;
}

std::weak_ptr<CBoxtreeDoc> CHomeworkCache::Find(const CString& path) const
{
    auto it = m_docs.find(Key(path));
    if (it == m_docs.end() || !it->second.opened)
        return {};
    return it->second.doc;
}

void CHomeworkCache::Clear()
{
    m_docs.clear();
}

} // namespace pellix::tree
