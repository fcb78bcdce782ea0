// Arbitrary bytes as a homework file on a stick, walked the way the program walks one: the
// tree's cache opens it, the task nodes and the panes read every task (settings, language,
// books and texts, word lists), the restore command drops the last settings,
// a reading run stamps the root and writes its settings and results into each task, and the
// homework is saved and opened again.
//
// Beside the sanitizers it checks what the learner relies on: a failed open leaves nothing
// cached; a stamp never touches a task and every result lands in its task; a save reopens to the
// same tree, and a save that fails leaves the file as it was.
#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeFrame.h"
#include "boxtree/BoxtreeProgress_p.h"
#include "core/classes/app/Languages.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextProp.h"
#include "fuzz/SilentSink.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/tree/HomeworkCache.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace hw = pellix::homework;

namespace {

// Folders that do not exist: nothing outside the homework is read.
class CFuzzApp : public CWinAppEx {
public:
    CFileName GetBaseDir() override { return "/nonexistent/pellix-fuzz"; }
    CFileName GetProfileName() override { return "/nonexistent/pellix-fuzz/Profil.pdt"; }
};

std::filesystem::path g_dir;
CFuzzApp* g_app = nullptr;

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The document as the save writes it; empty when it cannot be written.
std::string Stored(CBoxtreeDoc& doc)
{
    CMemFile mem;
    try {
        CArchive ar(&mem, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return {};
    }
    const ULONGLONG size = mem.GetLength();
    std::string bytes(static_cast<size_t>(size), '\0');
    mem.SeekToBegin();
    if (size != 0)
        mem.Read(bytes.data(), static_cast<UINT>(size));
    return bytes;
}

// What the task node and the task's pane read.
void ReadTask(CBoxtreeFrame& task)
{
    (void)hw::GetTaskKind(task);
    (void)hw::HasResults(task);
    (void)pellix::core::LanguageFromText(hw::GetLanguageCode(task));
    if (CBoxtreeFrame* settings = hw::GetReadingSettings(task)) {
        CTextProp prop;
        (void)prop.GetFromFrame(*settings);
    }
    if (CBoxtreeFrame* settings = hw::GetDiagSettings(task)) {
        CEinstellungenDialog diag;
        (void)diag.GetFromFrame(*settings);
    }
    if (CBoxtreeFrame* texts = hw::GetTexts(task)) {
        for (POSITION pos = texts->GetHeadPosition(); pos;) {
            auto* complete = dynamic_cast<CBoxtreeFrame*>(texts->CObList::GetNext(pos));
            if (!complete || complete->m_strName != hw::kKeyBookComplete)
                continue;
            if (auto* bookFrame = dynamic_cast<CBoxtreeFrame*>(complete->GetAt(CString(hw::kKeyBook)))) {
                CBook book;
                (void)book.GetFromFrame(*bookFrame);
            }
            auto* chapters = dynamic_cast<CBoxtreeFrame*>(complete->GetAt(CString(hw::kKeyChapterTexts)));
            for (POSITION at = chapters ? chapters->GetHeadPosition() : nullptr; at;)
                if (auto* text = dynamic_cast<CBoxtreeFrame*>(chapters->CObList::GetNext(at))) {
                    CLesenbase reading;
                    (void)reading.GetFromFrame(*text);
                }
        }
    }
    if (CBoxtreeFrame* lists = hw::GetWordLists(task)) {
        for (POSITION pos = lists->GetHeadPosition(); pos;)
            if (auto* list = dynamic_cast<CBoxtreeFrame*>(lists->CObList::GetNext(pos))) {
                CWortListeDlg words;
                (void)words.GetFromFrame(*list);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "homework_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication qt(argc, argv);
    static SilentSink sink;
    pellix::SetMessageSink(&sink);
    // The save's progress window is no reader; without it the fuzzer runs many times faster.
    boxtree::SetSaveProgressFactory(nullptr);
    // A folder in memory where there is one: every input is written, saved and read again.
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    g_dir = base / ("homework-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir / "registry");
    const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder((g_dir / "registry").string(), 1);
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    g_app = new CFuzzApp; // lives for the run, as the application does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = g_dir / "Anna 01.02.2024.hal";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const CString path(file.c_str());

    // The tree's cache, which tests the root's checksum; a file that fails it is walked as well,
    // as if its sum matched, so that mutated files reach the tasks.
    pellix::tree::CHomeworkCache cache;
    pellix::tree::CHomeworkCache unchecked(
        [](CBoxtreeDoc& doc, const CString& name) { return doc.OnOpenDocument(name, FALSE); });
    std::weak_ptr<CBoxtreeDoc> weak;
    if (!cache.Open(path, weak)) {
        Check(weak.expired() && cache.GetCount() == 0 && cache.Find(path).expired());
        if (!unchecked.Open(path, weak)) {
            Check(weak.expired() && unchecked.GetCount() == 0 && unchecked.Find(path).expired());
            return 0;
        }
    }
    std::shared_ptr<CBoxtreeDoc> doc = weak.lock();
    Check(doc != nullptr);
    CBoxtreeFrame& root = doc->m_RootFrame;

    // The tree's node and the panes.
    hw::StampVersion(root, "1.0.0.0");
    for (const char* flag : {hw::kKeyShowOnlyHomework, hw::kKeyLockContent, hw::kKeyLockSettings})
        (void)hw::GetGlobalFlag(root, flag);
    (void)hw::GetText(root, hw::kKeyAnswerMail);
    (void)hw::GetText(root, hw::kKeyVersionCorvane);
    (void)hw::HasPatient(root);
    std::vector<std::pair<CString, CBoxtreeFrame*>> tasks;
    for (POSITION pos = root.GetHeadPosition(); pos;)
        if (auto* task = dynamic_cast<CBoxtreeFrame*>(root.CObList::GetNext(pos))) {
            ReadTask(*task);
            // The pane finds its task by the node's text: the first frame of that name.
            if (hw::GetTask(root, task->m_strName) == task)
                tasks.emplace_back(task->m_strName, task);
        }

    // "Standard wiederherstellen", then a reading of every task.
    hw::RemoveCurrentSettings(root);
    hw::StampLastEdit(root, CTime(2024, 2, 1, 9, 30, 0));
    for (auto& [name, task] : tasks) {
        Check(hw::GetTask(root, name) == task);
        CTextProp used;
        if (CBoxtreeFrame* settings = hw::GetReadingSettings(*task))
            (void)used.GetFromFrame(*settings);
        const INT_PTR before = hw::GetResults(*task).GetCount();
        hw::SetCurrentReadingSettings(*task, used);
        CStatistik stat;
        hw::AddReadingResult(*task, stat);
        Check(hw::GetTask(root, name) == task);
        Check(hw::GetResults(*task).GetCount() == before + 1);
        Check(hw::GetReadingSettings(*task) != nullptr);
        ReadTask(*task);
    }
    Check(hw::GetText(root, hw::kKeyLastEdit) == "01.02.2024 09:30");

    // The save, and the reopen the next start makes.
    const std::string before = ReadFile(file);
    const hw::SaveResult saved = hw::SaveHomework(*doc, path);
    Check(saved != hw::SaveResult::Gone);
    if (saved == hw::SaveResult::Failed) {
        Check(ReadFile(file) == before);
        return 0;
    }
    const std::string written = Stored(*doc);
    pellix::tree::CHomeworkCache again;
    std::weak_ptr<CBoxtreeDoc> reopened;
    Check(again.Open(path, reopened));
    std::shared_ptr<CBoxtreeDoc> second = reopened.lock();
    Check(second && Stored(*second) == written);
    for (auto& [name, task] : tasks) {
        CBoxtreeFrame* found = hw::GetTask(second->m_RootFrame, name);
        Check(found && hw::GetResults(*found).GetCount() == hw::GetResults(*task).GetCount());
    }
    return 0;
}
