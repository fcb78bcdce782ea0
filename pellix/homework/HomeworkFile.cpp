#include "pellix/homework/HomeworkFile.h"

#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/probes/MachineProbes.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/text/TextProp.h"
#include "platform/base/File.h"
#include "platform/base/Module.h"

#include <memory>

namespace pellix::homework {

namespace {

const CString* ElementName(const CObject* element)
{
    if (const auto* frame = dynamic_cast<const CBoxtreeFrame*>(element))
        return &frame->m_strName;
    if (const auto* item = dynamic_cast<const CBoxtreeObject*>(element))
        return &item->m_strName;
    return nullptr;
}

// The first element named key, whatever the lookup cursor says: with keys that repeat, the
// cursor could lead a plain lookup to a later one.
POSITION FindFirst(CBoxtreeFrame& frame, const CString& key)
{
    for (POSITION pos = frame.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        const CString* name = ElementName(frame.CObList::GetNext(pos));
        if (name && *name == key)
            return at;
    }
    return nullptr;
}

// Moves what `added` just appended into the place of the first element named key, which goes;
// without such an element the new one stays at the tail. A file that went through us keeps the
// order it came in.
void TakePlaceOf(CBoxtreeFrame& frame, const CString& key, POSITION added)
{
    const POSITION old = FindFirst(frame, key);
    if (!old || old == added)
        return;
    CObject* fresh = frame.CObList::GetAt(added);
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

CBoxtreeFrame* FrameAt(CBoxtreeFrame& frame, const CString& key)
{
    const POSITION pos = FindFirst(frame, key);
    return pos ? dynamic_cast<CBoxtreeFrame*>(frame.CObList::GetAt(pos)) : nullptr;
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

} // namespace

int GetGlobalFlag(CBoxtreeFrame& root, const char* key)
{
    const POSITION pos = FindFirst(root, CString(key));
    const auto* item = pos ? dynamic_cast<const CBoxtreeInt*>(root.CObList::GetAt(pos)) : nullptr;
    return item ? item->m_nValue : 0;
}

BOOL GetPatientId(CBoxtreeFrame& root, GUID& id)
{
    GUID read{};
    if (!root.GetData(read, CString(kKeyPatientId)))
        return FALSE;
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
    const POSITION pos = FindFirst(root, CString(key));
    const auto* item = pos ? dynamic_cast<const CBoxtreeText*>(root.CObList::GetAt(pos)) : nullptr;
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
    return FindFirst(task, CString(kKeyResults)) ? TRUE : FALSE;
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
            while (const POSITION at = FindFirst(*task, CString(key)))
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

BOOL GetCreationTime(const CString& path, CTime& created)
{
    CFileStatus status;
    if (path.IsEmpty() || !CFile::GetStatus(path, status))
        return FALSE;
    created = status.m_ctime;
    return TRUE;
}

} // namespace pellix::homework
