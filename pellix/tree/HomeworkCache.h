#pragma once
// The open homework documents, one per file, keyed by the exact path (two names that differ by
// case are two files). The cache hands out weak references: lock() one for each use and take an
// empty result as "the homework is gone". A search, or a request for a file that went, drops a
// document while a pane may still show it; so a pane that keeps frame pointers into a document
// holds it (a shared reference) until its next update.
// Each document keeps the stamp its file had when it was read: the file changed since (a newer
// homework copied over it) is read again before the document is handed out, and a save goes
// through Save, which writes only over the file as it was read.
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

    // A cached document whose file is still the one it was read from: it, TRUE. A cached one
    // whose file is gone: dropped, FALSE. One whose file changed since: dropped and the file
    // read again as if it was not cached. Not cached: made and opened, and cached only when it
    // opened. A document
    // whose open failed is never kept: handing out its half-read tree would let a view save it
    // over the damaged file; the next request opens the file anew (and fails again, or finds it
    // mended). A file that failed and has not changed since (its stamp) fails again without
    // being read, so the learner hears about it once: the start-up builds the tree twice, and
    // every search asks again.
    BOOL Open(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc);
    // Whether doc is the cached document of path and the file is still the one it was read from.
    bool IsCurrent(const CString& path, const CBoxtreeDoc& doc) const;
    // Saves doc over its file, only while IsCurrent; the document's stamp then becomes the
    // written file's. Gone when the file is not there, Changed when it is no longer the one doc
    // was read from (or doc is no longer the cached document of path): nothing written.
    pellix::homework::SaveResult Save(const CString& path, CBoxtreeDoc& doc);
    // The cached document of that path without touching the file; empty when none.
    std::weak_ptr<CBoxtreeDoc> Find(const CString& path) const;
    void Clear();
    size_t GetCount() const { return m_docs.size(); }

private:
    Opener m_opener;
    struct Entry {
        std::shared_ptr<CBoxtreeDoc> doc;
        pellix::homework::FileStamp read; // the file's stamp taken before it was read
    };
    std::map<CString, Entry> m_docs;
    // Files that failed to open, as they were then; kept across Clear.
    std::map<CString, pellix::homework::FileStamp> m_failed;
};

} // namespace pellix::tree
