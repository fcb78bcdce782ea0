#include "pellix/tree/HomeworkCache.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/values/FileName.h"

#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/Dialog.h"

#include <sys/stat.h>

#include <utility>

namespace pellix::tree {

namespace {

constexpr UINT kIdsError = 27020; // "Fehler"

// A file over the reader's limit is no damaged homework: the learner hears that it is too large.
BOOL OpenHomeworkFile(CBoxtreeDoc& doc, const CString& path)
{
    struct stat st {};
    if (::stat(pellix::ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)
        && static_cast<ULONGLONG>(st.st_size) > CBoxtreeDoc::kMaxFileBytes) {
        ::MessageBox(nullptr,
                     pellix::TranslatedWithName(pellix::ui::Text("Die Hausaufgabe %1 ist zu groß, um geöffnet zu werden."),
                                                path),
                     pellix::TranslatedText(kIdsError), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return doc.OnOpenDocument(path, TRUE);
}

} // namespace

CHomeworkCache::CHomeworkCache() : CHomeworkCache(OpenHomeworkFile) {}

CHomeworkCache::CHomeworkCache(Opener opener) : m_opener(std::move(opener)) {}

CHomeworkCache::~CHomeworkCache() = default;

BOOL CHomeworkCache::Open(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc)
{
    doc.reset();
    pellix::homework::FileStamp stamp;
    const BOOL stamped = pellix::homework::GetFileStamp(path, stamp);
    if (auto it = m_docs.find(path); it != m_docs.end()) {
        if (stamped && pellix::homework::IsFileAsRead(path, it->second.read, stamp)) {
            // A file numbered anew (a stick remounted) is known as it looks now: its number, and
            // the times the medium gave it back, so that later looks and the save take it as the
            // file read without reading its bytes again.
            stamp.bytesHash = std::move(it->second.read.bytesHash);
            it->second.read = std::move(stamp);
            doc = it->second.doc;
            return TRUE;
        }
        // The medium went, or another file lies there now: what the cache held is not that
        // file's any more. A pane still holding the old document cannot save it (Save).
        m_docs.erase(it);
        if (!stamped)
            return FALSE;
    }
    // A failed file is told about again once it is another file, or the same one numbered anew (a
    // stick put back in).
    if (auto failed = m_failed.find(path); failed != m_failed.end()) {
        if (stamped && failed->second == stamp)
            return FALSE;
        m_failed.erase(failed);
    }
    // Stamped, the bytes hashed, before the read: a file that changes while it is read counts as
    // changed later.
    pellix::homework::FileStamp read = stamp;
    if (stamped && !pellix::homework::GetReadStamp(path, read))
        return FALSE;
    auto fresh = std::make_shared<CBoxtreeDoc>();
    fresh->m_bAutoDelete = FALSE;
    if (!m_opener(*fresh, path)) {
        if (stamped)
            m_failed[path] = stamp;
        return FALSE;
    }
    // Replaced or written while it was read, the file may not hold the bytes hashed before.
    pellix::homework::ForgetHashUnlessUnchanged(path, read);
    doc = fresh;
    m_docs.emplace(path, Entry{std::move(fresh), read});
    return TRUE;
}

bool CHomeworkCache::IsCurrent(const CString& path, const CBoxtreeDoc& doc) const
{
    auto it = m_docs.find(path);
    return it != m_docs.end() && it->second.doc.get() == &doc
        && pellix::homework::IsFileAsRead(path, it->second.read);
}

pellix::homework::SaveResult CHomeworkCache::Save(const CString& path, CBoxtreeDoc& doc)
{
    using pellix::homework::SaveResult;
    auto it = m_docs.find(path);
    if (it == m_docs.end() || it->second.doc.get() != &doc) {
        pellix::homework::FileStamp now;
        return pellix::homework::GetFileStamp(path, now) ? SaveResult::Changed : SaveResult::Gone;
    }
    return pellix::homework::SaveHomeworkAsRead(doc, path, it->second.read);
}

std::weak_ptr<CBoxtreeDoc> CHomeworkCache::Find(const CString& path) const
{
    auto it = m_docs.find(path);
    return it == m_docs.end() ? std::weak_ptr<CBoxtreeDoc>() : it->second.doc;
}

void CHomeworkCache::Clear()
{
    m_docs.clear();
}

} // namespace pellix::tree
