// Arbitrary bytes as a homework file on a stick, walked the way the program walks one: the
// tree's cache opens it, the homework's font is loaded, the task nodes and the panes read every
// task (settings as the settings pane shows them, language, the panes' texts, word lists), the
// restore command drops the last settings, a reading run puts every chapter of the task's books
// into the reading window once with its questions, stamps the root and writes its settings and
// the reading window's results into the task, a word-list task runs each of its lists on the
// virtual clock in the answer mode its settings name and its results go in through the exercise
// window's own writer, and the homework is saved and opened again. What the run made on disk goes
// at its end.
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
#include "fuzz/StaleScratch.h"
#include "outside/diagnose/Ablauf.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListe.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenReadOnly2.h"
#include "pellix/PellixDoc.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/homework/HomeworkPaneRules.h"
#include "pellix/reading/ReadingSettings.h"
#include "pellix/tree/HomeworkCache.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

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

// The chapters of each book of the task's texts in the reading window, as a reading start loads
// them, and each chapter's questions as the question dialog takes them. The results of the
// first chapter that loads go to results; the number added is returned.
int ReadChapters(CBoxtreeFrame& task, CPellixDoc& profile, CTextProp& settings, CBoxtreeFrame* results)
{
    CBoxtreeFrame* texts = hw::GetTexts(task);
    int added = -1;
    for (POSITION pos = texts ? texts->GetHeadPosition() : nullptr; pos;) {
        auto* complete = dynamic_cast<CBoxtreeFrame*>(texts->CObList::GetNext(pos));
        auto* bookFrame = complete ? dynamic_cast<CBoxtreeFrame*>(complete->GetAt(CString(hw::kKeyBook))) : nullptr;
        CBook book;
        if (!bookFrame || !book.GetFromFrame(*bookFrame))
            continue;
        for (int i = 0; i < book.m_nText; ++i) {
            // No sound codecs: the reading window's recorder plays no part in reading a file.
            CLesenReadOnly2 window(nullptr, 0);
            CTextProp used = settings;
            CGUID textId = book.m_pTexte[i].m_IDText;
            if (window.GetFromFrame(complete, textId, &used)) {
                (void)window.GetNWort();
                window.SetAutorenhinweis(book.m_Beschreibung);
                window.SetFontParams(profile.GetHomeworkLogFont());
                if (results && added < 0) {
                    added = 0;
                    hw::SetCurrentReadingSettings(*results, used);
                    for (POSITION at = window.GetStatistikStartPosition(); at;)
                        if (CStatistik* each = window.GetNextStatistik(at)) {
                            hw::AddReadingResult(*results, *each);
                            ++added;
                        }
                }
            }
            if (CTextFragenMap* questions = book.GetFrage(static_cast<INT_PTR>(i))) {
                const int total = static_cast<int>(questions->GetCount());
                int number = 0;
                for (POSITION at = questions->GetStartPosition(); at;) {
                    CString id;
                    CTextFrage question;
                    questions->GetNextAssoc(at, id, question);
                    CFragenDialog dialog(&question, nullptr, ++number, total);
                    dialog.m_bSwissMode = number % 2;
                    (void)dialog.SetTextMode(question.m_strTextVorher);
                    for (POSITION answer = question.antworten.GetHeadPosition(); answer;)
                        (void)dialog.SetTextMode(question.antworten.GetNext(answer));
                }
            }
        }
    }
    return added < 0 ? 0 : added;
}

// What the task node and the task's panes read.
void ReadTask(CBoxtreeFrame& task)
{
    (void)hw::GetTaskKind(task);
    (void)hw::HasResults(task);
    (void)hw::TaskContentText(task);
    (void)hw::TaskProgressText(task);
    const int language = pellix::core::LanguageFromText(hw::GetLanguageCode(task));
    CTextProp prop;
    if (CBoxtreeFrame* settings = hw::GetReadingSettings(task)) {
        (void)prop.GetFromFrame(*settings);
        // The settings pane shows them by its lists and writes back what is chosen.
        pellix::reading::CReadingSettings shown;
        shown.Load(prop);
        shown.LimitDelayToSpeed();
        CTextProp stored = prop;
        (void)shown.Store(stored, language, 1);
    }
    if (CBoxtreeFrame* settings = hw::GetDiagSettings(task)) {
        CEinstellungenDialog diag;
        (void)diag.GetFromFrame(*settings);
    }
    if (CBoxtreeFrame* lists = hw::GetWordLists(task)) {
        for (POSITION pos = lists->GetHeadPosition(); pos;)
            if (auto* list = dynamic_cast<CBoxtreeFrame*>(lists->CObList::GetNext(pos))) {
                CWortListeDlg words;
                (void)words.GetFromFrame(*list);
            }
    }
}

// Every word list of a word-list task run in the exercise window on the virtual clock, answered
// by turns right and wrong, its results written by the window into the task. The number of runs
// that answered a word (those write results) is returned.
int RunWordLists(CBoxtreeFrame& task, CPellixDoc& profile)
{
    CEinstellungenDialog settings;
    if (CBoxtreeFrame* frame = hw::GetDiagSettings(task))
        (void)settings.GetFromFrame(*frame);
    CBoxtreeFrame* lists = hw::GetWordLists(task);
    int answered = 0;
    for (POSITION pos = lists ? lists->GetHeadPosition() : nullptr; pos;) {
        auto* list = dynamic_cast<CBoxtreeFrame*>(lists->CObList::GetNext(pos));
        if (!list)
            continue;
        pellix::ui::VirtualClock clock;
        CDiagnoseFenster window(nullptr, "", "", "", "", "", 0, 1);
        window.GetDlgSet() = settings;
        window.m_nRunContext = 3;
        window.m_pTaskFrame = &task;
        window.SetFont(profile.GetHomeworkLogFont());
        if (!window.GetWortlistFromFrame(*list) || !window.PrepareRun(1))
            continue;
        CDiagnoseAblauf& run = *window.GetAblauf();
        run.Start();
        int answers = 0;
        // Past a thousand passes of a few steps each the run is cut short, as the learner may.
        for (int step = 0; step < 5000 && !run.IsFinished(); ++step) {
            run.Update();
            if (run.GetPhase() == CDiagnoseAblauf::Answer) {
                const bool right = answers % 2 == 0;
                bool taken = false;
                switch (run.GetMode()) {
                case CDiagnoseAblauf::Supervised: taken = run.AnswerKey(right); break;
                case CDiagnoseAblauf::Choice: taken = run.Choose(right ? 0 : 1) || run.Choose(0); break;
                case CDiagnoseAblauf::Typing: taken = run.Type(right ? run.GetWord() : CString("x")); break;
                }
                if (taken) {
                    ++answers;
                    continue;
                }
            }
            const uint64_t due = run.NextDue();
            clock.Advance(due > clock.NowMs() ? due - clock.NowMs() : 50);
        }
        if (!run.IsFinished())
            run.Abort();
        const CDiagnoseStatistik* stat = window.GetStatistic();
        answered += stat && stat->GetNEntries() > 0 ? 1 : 0;
        window.FinishRun();
    }
    return answered;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder in memory where there is one: every input is written, saved and read again. It
    // goes at the end of the run, after the application (handlers run last registered first).
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    RemoveStaleScratchFolders(base, "homework-fuzz-");
    g_dir = base / ("homework-fuzz-" + std::to_string(::getpid()));
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_dir, ignored);
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "homework_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* qt = new QApplication(argc, argv);
    // The reading windows fill Qt's font cache, whose storage Qt makes on first use and ends at
    // exit: made now, it ends after the application, which empties it as a program's own does
    // (a static application would end after it and leave the cache to the leak check).
    (void)QFontMetrics(QFont()).height();
    std::atexit([] { delete qt; });
    static SilentSink sink;
    pellix::SetMessageSink(&sink);
    // The save's progress window is no reader; without it the fuzzer runs many times faster.
    boxtree::SetSaveProgressFactory(nullptr);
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

    // The homework's font, as the reading and word-list panes load it, and its line in the pane.
    CPellixDoc profile;
    if (profile.LoadHomeworkFont(doc.get())) {
        CString face;
        BOOL embedded = FALSE;
        (void)hw::FontLineText(profile.GetHomeworkFont(face, embedded), face, embedded, "Arial");
    }

    // The tree's node and the panes.
    hw::StampVersion(root, "1.0.0.0");
    for (const char* flag : {hw::kKeyShowOnlyHomework, hw::kKeyLockContent, hw::kKeyLockSettings})
        (void)hw::GetGlobalFlag(root, flag);
    (void)hw::GetText(root, hw::kKeyAnswerMail);
    (void)hw::GetText(root, hw::kKeyVersionCorvane);
    (void)hw::HasPatient(root);
    CString mail;
    (void)hw::GetAnswerMail(root, mail);
    (void)hw::InstructionsText(*doc);
    std::vector<std::pair<CString, CBoxtreeFrame*>> tasks;
    for (POSITION pos = root.GetHeadPosition(); pos;)
        if (auto* task = dynamic_cast<CBoxtreeFrame*>(root.CObList::GetNext(pos))) {
            ReadTask(*task);
            // The pane finds its task by the node's text: the first frame of that name.
            if (hw::GetTask(root, task->m_strName) == task)
                tasks.emplace_back(task->m_strName, task);
        }

    // "Standard wiederherstellen", then a run of every task: the word lists of a word-list task,
    // else a reading.
    hw::RemoveCurrentSettings(root);
    hw::StampLastEdit(root, CTime(2024, 2, 1, 9, 30, 0));
    for (auto& [name, task] : tasks) {
        Check(hw::GetTask(root, name) == task);
        const INT_PTR before = hw::GetResults(*task).GetCount();
        if (hw::GetTaskKind(*task) == hw::TaskKind::WordList) {
            const int runs = RunWordLists(*task, profile);
            Check(hw::GetTask(root, name) == task);
            Check(hw::GetResults(*task).GetCount() == before + runs);
        } else {
            CTextProp used;
            if (CBoxtreeFrame* settings = hw::GetReadingSettings(*task))
                (void)used.GetFromFrame(*settings);
            int added = ReadChapters(*task, profile, used, task);
            if (added == 0) {
                hw::SetCurrentReadingSettings(*task, used);
                CStatistik stat;
                hw::AddReadingResult(*task, stat);
                added = 1;
            }
            Check(hw::GetTask(root, name) == task);
            Check(hw::GetResults(*task).GetCount() == before + added);
            Check(hw::GetReadingSettings(*task) != nullptr);
        }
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
