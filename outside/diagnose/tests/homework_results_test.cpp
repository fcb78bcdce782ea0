// Where a homework run's results go in its task: one "Daten" frame of ours, made by the first run
// that gave answers, whatever else of that name the task holds. The other edition may have
// written a "Daten" item: it stays where it is and takes no results.
#include "boxtree/BoxtreeFrame.h"
#include "outside/diagnose/Ablauf.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/WortListe.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// "Daten" elements of a task in order: "i" an item, "F<n>" a frame of n elements.
std::string ResultsLayout(CBoxtreeFrame& task)
{
    std::string layout;
    for (POSITION pos = task.GetHeadPosition(); pos;) {
        CObject* e = task.CObList::GetNext(pos);
        if (auto* f = dynamic_cast<CBoxtreeFrame*>(e); f && f->m_strName == "Daten")
            layout += " F" + std::to_string(f->GetCount());
        else if (auto* i = dynamic_cast<CBoxtreeObject*>(e); i && i->m_strName == "Daten")
            layout += " i";
    }
    return layout;
}

} // namespace

TEST(HomeworkResults, EveryRunGoesIntoOneFrameOfOursBesideAForeignItem)
{
    const auto dir = std::filesystem::temp_directory_path() / ("diag_daten_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string listPath = (dir / "Tiere.wrdlst").string();
    CWortListeDlg list;
    for (const char* w : {"Hase", "Igel"})
        list.AddWort(w);
    ASSERT_TRUE(list.OnSaveDocument(listPath.c_str(), FALSE));

    // What the task holds before the runs, and after two runs.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", " F2"},
        {" i", " i F2"},
        {" F0", " F2"},
        {" i F1", " i F3"},
        {" F1 i", " F3 i"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("before:") + c.before);
        CBoxtreeFrame task;
        task.AddData(CString("x"), "Sprache");
        const std::string before = c.before;
        for (size_t at = 0; at < before.size();) {
            if (before.compare(at, 2, " i") == 0) {
                task.AddData(1, "Daten");
                at += 2;
            } else {
                CBoxtreeFrame results;
                for (int n = before[at + 2] - '0'; n > 0; --n)
                    results.AddData(CBoxtreeFrame(), "DiagnoseStatistik");
                task.AddData(results, "Daten");
                at += 3;
            }
        }
        ASSERT_EQ(ResultsLayout(task), before);
        for (int run = 0; run < 2; ++run) {
            pellix::ui::VirtualClock clock;
            CDiagnoseFenster window(nullptr, "", listPath.c_str(), "", "", "", 0, 1);
            CEinstellungenDialog& settings = window.GetDlgSet();
            settings.m_eTestType = static_cast<Test_enum_type>(4);
            settings.m_nPassCount = 1;
            window.m_nRunContext = 3;
            window.m_pTaskFrame = &task;
            ASSERT_TRUE(window.PrepareRun(5));
            CDiagnoseAblauf& a = *window.GetAblauf();
            a.Start();
            for (int guard = 0; guard < 1000 && !a.IsFinished(); ++guard) {
                a.Update();
                if (a.GetPhase() == CDiagnoseAblauf::Answer)
                    ASSERT_TRUE(a.AnswerKey(true));
                else
                    clock.Advance(50);
            }
            ASSERT_TRUE(a.IsFinished());
            window.FinishRun();
        }
        EXPECT_EQ(ResultsLayout(task), c.after);
    }
    std::filesystem::remove_all(dir);
}
