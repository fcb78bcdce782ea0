#pragma once
// The open homework documents, one per file, keyed by the exact path (two names that differ by
// case are two files). The cache hands out weak references: lock() one for each use and take an
// empty result as "the homework is gone". A search, or a request for a file that went, drops a
// document while a pane may still show it; so a pane that keeps frame pointers into a document
// holds it (a shared reference) until its next update, and saves only after checking the file.
#include "pellix/homework/HomeworkFile.h"
#include "platform/base/String.h"

#include <functional>
#include <map>
#include <memory>

class CBoxtreeDoc;

namespace pellix::tree {

class CHomeworkCache {
public:
    // Opens a new document from its file; TRUE when it opened. The default opens with the
    // checksum test (which tells the learner about a damaged file itself).
    using Opener = std::function<BOOL(CBoxtreeDoc& doc, const CString& path)>;

    CHomeworkCache();
    explicit CHomeworkCache(Opener opener);
    ~CHomeworkCache();
    CHomeworkCache(const CHomeworkCache&) = delete;
    CHomeworkCache& operator=(const CHomeworkCache&) = delete;

    // A cached document whose file still exists: it, TRUE. A cached one whose file is gone:
    // dropped, FALSE. Not cached: made and opened, and cached only when it opened. A document
    // whose open failed is never kept: handing out its half-read tree would let a view save it
    // over the damaged file; the next request opens the file anew (and fails again, or finds it
    // mended). A file that failed and has not changed since (size, times) fails again without
    // being read, so the learner hears about it once: the start-up builds the tree twice, and
    // every search asks again.
    BOOL Open(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc);
    // The cached document of that path without touching the file; empty when none.
    std::weak_ptr<CBoxtreeDoc> Find(const CString& path) const;
    void Clear();
    size_t GetCount() const { return m_docs.size(); }

private:
    Opener m_opener;
    std::map<CString, std::shared_ptr<CBoxtreeDoc>> m_docs;
    // Files that failed to open, as they were then; kept across Clear.
    std::map<CString, pellix::homework::FileStamp> m_failed;
};

} // namespace pellix::tree
