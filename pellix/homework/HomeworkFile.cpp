#include "pellix/homework/HomeworkFile.h"

#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/probes/MachineProbes.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/text/TextProp.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace pellix::homework {

namespace {

// Items and frames that share a name are different things: the root's own items ("Letzte
// Bearbeitung", the flags) sit beside task frames whose names the teacher chose, and a task's
// "Daten" item (not ours) beside our results frame. Every lookup here asks for one of the two.
enum class Kind { Item, Frame };

const CString* ElementName(const CObject* element, Kind kind)
{
    if (kind == Kind::Frame) {
        const auto* frame = dynamic_cast<const CBoxtreeFrame*>(element);
        return frame ? &frame->m_strName : nullptr;
    }
    const auto* item = dynamic_cast<const CBoxtreeObject*>(element);
    return item ? &item->m_strName : nullptr;
}

// The first element of that kind named key, whatever the lookup cursor says: with keys that
// repeat, the cursor could lead a plain lookup to a later one.
POSITION FindFirst(CBoxtreeFrame& frame, const CString& key, Kind kind)
{
    for (POSITION pos = frame.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        const CString* name = ElementName(frame.CObList::GetNext(pos), kind);
        if (name && *name == key)
            return at;
    }
    return nullptr;
}

// Moves what `added` just appended into the place of the first element of its kind named key,
// which goes; without such an element the new one stays at the tail. A file that went through
// us keeps the order it came in.
void TakePlaceOf(CBoxtreeFrame& frame, const CString& key, POSITION added)
{
    CObject* fresh = frame.CObList::GetAt(added);
    const POSITION old = FindFirst(frame, key, dynamic_cast<CBoxtreeFrame*>(fresh) ? Kind::Frame : Kind::Item);
    if (!old || old == added)
        return;
    frame.CObList::RemoveAt(added);
    std::unique_ptr<CObject> gone(frame.CObList::GetAt(old));
    frame.CObList::SetAt(old, fresh);
    frame.m_posLast = nullptr;
}

template <typename Value>
void Replace(CBoxtreeFrame& frame, const char* key, const Value& value)
{
    const POSITION added = frame.AddData(value, CString(key));
    TakePlaceOf(frame, CString(key), added);
}

template <typename Item>
const Item* ItemAt(CBoxtreeFrame& frame, const char* key)
{
    const POSITION pos = FindFirst(frame, CString(key), Kind::Item);
    return pos ? dynamic_cast<const Item*>(frame.CObList::GetAt(pos)) : nullptr;
}

CBoxtreeFrame* FrameAt(CBoxtreeFrame& frame, const CString& key)
{
    const POSITION pos = FindFirst(frame, key, Kind::Frame);
    return pos ? static_cast<CBoxtreeFrame*>(frame.CObList::GetAt(pos)) : nullptr;
}

CBoxtreeFrame* PreferredFrame(CBoxtreeFrame& task, const char* current, const char* original)
{
    if (CBoxtreeFrame* frame = FrameAt(task, CString(current)))
        return frame;
    return FrameAt(task, CString(original));
}

// "<Sprache>.<name>" when the task names its language, else name itself.
CBoxtreeFrame* ContentFrame(CBoxtreeFrame& task, const char* name)
{
    const CString code = GetLanguageCode(task);
    if (code.IsEmpty())
        return FrameAt(task, CString(name));
    return dynamic_cast<CBoxtreeFrame*>(task.GetAtEx(code + "." + name));
}

// Far larger than any homework: such a file gets no hash (and so no second look after a remount),
// and one put in a homework's place is never waited for.
constexpr long long kMaxHashedBytes = 256LL << 20;

// SHA-256 of the file's bytes; empty when they cannot be read, or are more than kMaxHashedBytes.
// Only a file's bytes: a pipe or a device in its place is not waited for.
std::string HashOfBytes(const CString& path)
{
    const int fd = ::open(pellix::ToNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxHashedBytes;
    long long total = 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        total += n;
        ok = total <= kMaxHashedBytes;
        hash.addData(QByteArrayView(buffer, n));
    }
    ::close(fd);
    if (!ok)
        return {};
    const QByteArray digest = hash.result();
    return std::string(digest.constData(), static_cast<size_t>(digest.size()));
}

} // namespace

int GetGlobalFlag(CBoxtreeFrame& root, const char* key)
{
    const auto* item = ItemAt<CBoxtreeInt>(root, key);
    return item ? item->m_nValue : 0;
}

BOOL GetPatientId(CBoxtreeFrame& root, GUID& id)
{
    const auto* item = ItemAt<CBoxtreeRawBytes>(root, kKeyPatientId);
    GUID read{};
    if (!item || !item->m_pData || item->m_dwSize != sizeof read)
        return FALSE;
    std::memcpy(&read, item->m_pData.get(), sizeof read);
    if (read == GUID{})
        return FALSE;
    id = read;
    return TRUE;
}

BOOL HasPatient(CBoxtreeFrame& root)
{
    GUID id{};
    return GetPatientId(root, id);
}

CString GetText(CBoxtreeFrame& root, const char* key)
{
    const auto* item = ItemAt<CBoxtreeText>(root, key);
    return item ? item->m_strValue : CString();
}

CBoxtreeFrame* GetTask(CBoxtreeFrame& root, const CString& name)
{
    return FrameAt(root, name);
}

TaskKind GetTaskKind(CBoxtreeFrame& task)
{
    if (FrameAt(task, CString(kKeyDiagSettings)))
        return TaskKind::WordList;
    if (FrameAt(task, CString(kKeyReadingSettings)))
        return TaskKind::Reading;
    return TaskKind::None;
}

BOOL HasResults(CBoxtreeFrame& task)
{
    return FindFirst(task, CString(kKeyResults), Kind::Frame) || FindFirst(task, CString(kKeyResults), Kind::Item)
               ? TRUE
               : FALSE;
}

CBoxtreeFrame* GetReadingSettings(CBoxtreeFrame& task)
{
    return PreferredFrame(task, kKeyReadingSettingsCurrent, kKeyReadingSettings);
}

CBoxtreeFrame* GetDiagSettings(CBoxtreeFrame& task)
{
    return PreferredFrame(task, kKeyDiagSettingsCurrent, kKeyDiagSettings);
}

CString GetLanguageCode(CBoxtreeFrame& task)
{
    return GetText(task, kKeyLanguage);
}

CBoxtreeFrame* GetTexts(CBoxtreeFrame& task)
{
    return ContentFrame(task, kKeyTexts);
}

CBoxtreeFrame* GetWordLists(CBoxtreeFrame& task)
{
    return ContentFrame(task, kKeyWordLists);
}

void SetCurrentReadingSettings(CBoxtreeFrame& task, const CTextProp& settings)
{
    CBoxtreeFrame frame;
    settings.SetToFrame(frame);
    Replace(task, kKeyReadingSettingsCurrent, frame);
}

CBoxtreeFrame& GetResults(CBoxtreeFrame& task)
{
    if (CBoxtreeFrame* results = FrameAt(task, CString(kKeyResults)))
        return *results;
    // A "Daten" that is no frame (not ours) stays; ours goes after it.
    const POSITION added = task.AddData(CBoxtreeFrame(), CString(kKeyResults));
    return *static_cast<CBoxtreeFrame*>(task.CObList::GetAt(added));
}

void AddReadingResult(CBoxtreeFrame& task, CStatistik& stat)
{
    CBoxtreeFrame frame;
    stat.SetToFrame(frame);
    GetResults(task).AddData(frame, CString(kKeyReadingResult));
}

CString FormatLastEdit(const CTime& when)
{
    return when.Format("%d.%m.%Y %H:%M");
}

void StampLastEdit(CBoxtreeFrame& root, const CTime& when)
{
    Replace(root, kKeyLastEdit, FormatLastEdit(when));
}

void StampVersion(CBoxtreeFrame& root, const CString& version)
{
    Replace(root, kKeyVersionPellix, version);
}

CString ProgramVersion()
{
    char path[260] = {};
    if (::GetModuleFileName(nullptr, path, sizeof path) == 0)
        return {};
    CString version = GetModuleVersion(path, MODULEVERSION_PRODUCTVERSION);
    version.Replace(',', '.');
    return version;
}

void RemoveCurrentSettings(CBoxtreeFrame& root)
{
    for (POSITION pos = root.GetHeadPosition(); pos;) {
        auto* task = dynamic_cast<CBoxtreeFrame*>(root.CObList::GetNext(pos));
        if (!task)
            continue;
        for (const char* key : {kKeyReadingSettingsCurrent, kKeyDiagSettingsCurrent})
            for (const Kind kind : {Kind::Frame, Kind::Item})
                while (const POSITION at = FindFirst(*task, CString(key), kind))
                    task->RemoveAt(at);
    }
}

SaveResult SaveHomework(CBoxtreeDoc& doc, const CString& path)
{
    CFileStatus status;
    if (path.IsEmpty() || !CFile::GetStatus(path, status))
        return SaveResult::Gone;
    return doc.OnSaveDocument(path, TRUE, TRUE) ? SaveResult::Saved : SaveResult::Failed;
}

BOOL GetFileStamp(const CString& path, FileStamp& stamp)
{
    // One look at the file gives the whole stamp, birth time included: the cache asks at every
    // open, the panes before every run and save.
    struct statx st {};
    if (path.IsEmpty()
        || ::statx(AT_FDCWD, pellix::ToNativePath(path).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return FALSE;
    auto ns = [](const struct statx_timestamp& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    // Creation time: the birth time where the file system keeps one, else the modification time.
    stamp.created = CTime(static_cast<time_t>((st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec));
    stamp.size = static_cast<ULONGLONG>(st.stx_size);
    stamp.modifiedNs = ns(st.stx_mtime);
    stamp.changedNs = ns(st.stx_ctime);
    stamp.device = static_cast<unsigned long long>(makedev(st.stx_dev_major, st.stx_dev_minor));
    stamp.inode = static_cast<unsigned long long>(st.stx_ino);
    return TRUE;
}

BOOL GetReadStamp(const CString& path, FileStamp& stamp)
{
    if (!GetFileStamp(path, stamp))
        return FALSE;
    stamp.bytesHash = HashOfBytes(path);
    ForgetHashUnlessUnchanged(path, stamp);
    return TRUE;
}

void ForgetHashUnlessUnchanged(const CString& path, FileStamp& stamp)
{
    FileStamp now;
    if (GetFileStamp(path, now))
        now.bytesHash = stamp.bytesHash;
    if (now != stamp)
        stamp.bytesHash.clear();
}

bool IsFileAsRead(const CString& path, const FileStamp& read, const FileStamp& now)
{
    if (now.device == read.device && now.inode == read.inode)
        return now.created == read.created && now.size == read.size && now.modifiedNs == read.modifiedNs
               && now.changedNs == read.changedNs;
    // Numbered anew: the medium keeps no inode numbers, nor a status-change time (after a remount
    // it is the modification time again, whatever a rename set it to before). The bytes decide.
    return now.size == read.size && !read.bytesHash.empty() && HashOfBytes(path) == read.bytesHash;
}

bool IsFileAsRead(const CString& path, const FileStamp& read)
{
    FileStamp now;
    return GetFileStamp(path, now) && IsFileAsRead(path, read, now);
}

SaveResult SaveHomeworkAsRead(CBoxtreeDoc& doc, const CString& path, FileStamp& read)
{
    FileStamp now;
    if (!GetFileStamp(path, now))
        return SaveResult::Gone;
    if (!IsFileAsRead(path, read, now))
        return SaveResult::Changed;
    const SaveResult saved = SaveHomework(doc, path);
    if (saved == SaveResult::Saved && !GetReadStamp(path, read))
        read = FileStamp();
    return saved;
}

CString ResultsNotSavedText()
{
    using namespace pellix::literals;
    return pellix::Translated("Die Ergebnisse dieser Übung konnten nicht in der Hausaufgabe gespeichert werden: die Hausaufgabe ist nicht mehr da oder wurde inzwischen geändert."_cp1252);
}

} // namespace pellix::homework
