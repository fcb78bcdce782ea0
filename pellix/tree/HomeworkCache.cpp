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

BOOL CHomeworkCache::Open(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc)
{
    doc.reset();
    auto it = m_docs.find(path);
    if (it != m_docs.end()) {
        if (!CFileName(path).Exist()) {
            // The medium went: the cache hands out nothing of what it held any more.
            m_docs.erase(it);
            return FALSE;
        }
        doc = it->second;
        return TRUE;
    }
    pellix::homework::FileStamp stamp;
    const BOOL stamped = pellix::homework::GetFileStamp(path, stamp);
    if (auto failed = m_failed.find(path); failed != m_failed.end()) {
        if (stamped && failed->second == stamp)
            return FALSE;
        m_failed.erase(failed);
    }
    auto fresh = std::make_shared<CBoxtreeDoc>();
    fresh->m_bAutoDelete = FALSE;
    if (!m_opener(*fresh, path)) {
        if (stamped)
            m_failed[path] = stamp;
        return FALSE;
    }
    doc = fresh;
    m_docs.emplace(path, std::move(fresh));
    return TRUE;
}

std::weak_ptr<CBoxtreeDoc> CHomeworkCache::Find(const CString& path) const
{
    auto it = m_docs.find(path);
    return it == m_docs.end() ? std::weak_ptr<CBoxtreeDoc>() : it->second;
}

void CHomeworkCache::Clear()
{
    m_docs.clear();
}

} // namespace pellix::tree
