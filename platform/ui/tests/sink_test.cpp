// Message boxes and common dialogs through the replaceable sinks, and the Qt box itself.
#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

TEST(Sink, AScriptedBoxAnswersAndRecordsWhatWasShown)
{
    // ScriptedSink answers boxes from a queue and records each box shown; ScopedMessageSink puts
    // it in place for this test only.
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped(&sink);
    sink.QueueAnswer(IDNO);
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(w.MessageBox("Speichern?", "Frage", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(w.MessageBox("Fertig"), IDOK); // nothing queued: the default button
    ASSERT_EQ(sink.shown().size(), 2u);
    // Recorded owner is the window the box was called on, through its HWND.
    EXPECT_EQ(sink.shown()[0].owner, w.m_hWnd);
    EXPECT_EQ(sink.shown()[0].caption, "Frage");
    EXPECT_EQ(sink.shown()[0].type, MB_YESNO | MB_ICONQUESTION);
    {
        // The wait cursor raises the sink's depth for exactly the CWaitCursor's lifetime.
        CWaitCursor wait;
        EXPECT_EQ(sink.WaitCursorDepth(), 1);
    }
    EXPECT_EQ(sink.WaitCursorDepth(), 0);
}

// Box button labels as an application's string table gives them (core's does).
class BoxLabels {
public:
    // Labels sit at IDS_BOX_BUTTON_BASE plus the button id, e.g. base + IDNO gives "Nein"; abort
    // and ignore have none here.
    BoxLabels() : m_module(pellix::RegisterResourceModule("sink_test_box_labels"))
    {
        const UINT base = pellix::IDS_BOX_BUTTON_BASE;
        pellix::AddStrings(m_module, {{base + IDOK, "OK"},
                                      {base + IDCANCEL, "Abbrechen"},
                                      {base + IDYES, "Ja"},
                                      {base + IDNO, "Nein"},
                                      {base + IDRETRY, "Wiederholen"}});
    }
    // Unregistered at the end so later tests see no labels; the second half of the label test
    // relies on that.
    ~BoxLabels() { pellix::UnregisterResourceModule(m_module); }
    // Not copyable, so the module is never unregistered twice.
    BoxLabels(const BoxLabels&) = delete;
    BoxLabels& operator=(const BoxLabels&) = delete;

private:
    HINSTANCE m_module;
};

// Shows a Qt box, notes its button labels and title, and presses the button at `press`.
int ShowAndPress(UINT type, int press, QStringList* labels = nullptr, QString* title = nullptr)
{
    pellix::ui::QtMessageSink sink;
    // sink.MessageBox blocks in the box's own loop, so this fires while the box is up and the
    // active modal widget is the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (title)
            *title = box->windowTitle();
        const QList<QAbstractButton*> buttons = box->buttons();
        if (labels)
            for (QAbstractButton* b : buttons)
                *labels << b->text();
        // An index past the last button, 99 in the tests, rejects the box without pressing
        // anything.
        if (press < buttons.size())
            buttons[press]->click();
        else
            box->reject(); // only looking
    });
    return sink.MessageBox(nullptr, "Text", pellix::ui::Text("Lesen üben"), type);
}

TEST(Sink, TheQtBoxMapsButtonsToTheirIds)
{
    BoxLabels labels;
    struct Case {
        UINT type;
        QString press;
        int want;
    } cases[] = {
        {MB_YESNO, "Nein", IDNO},
        {MB_YESNO | MB_DEFBUTTON2, "Ja", IDYES},
        {MB_RETRYCANCEL | MB_ICONERROR, "Wiederholen", IDRETRY},
        {MB_OKCANCEL, "Abbrechen", IDCANCEL},
        {MB_OK | MB_ICONINFORMATION, "OK", IDOK},
    };
    for (const Case& c : cases) {
        QStringList shown;
        // Button order is the toolkit's, so the first pass finds the wanted label's index and the
        // second presses that index; no order is assumed.
        ShowAndPress(c.type, 99, &shown); // only looking: learn the order
        const int at = static_cast<int>(shown.indexOf(c.press));
        ASSERT_GE(at, 0) << c.press.toStdString();
        QString seenTitle;
        EXPECT_EQ(ShowAndPress(c.type, at, nullptr, &seenTitle), c.want) << c.press.toStdString();
        EXPECT_EQ(seenTitle, QString::fromUtf8("Lesen üben"));
    }
}

TEST(Sink, BoxButtonLabelsComeFromTheStringTableThroughTheTranslator)
{
    QStringList shown;
    {
        BoxLabels labels;
        // Only "Ja" is translated; "Nein" showing untranslated shows each label taken from the
        // string table and then passed through the translator.
        pellix::SetTextTranslator([](CString& text) {
            if (text == "Ja")
                text = "Yes";
        });
        ShowAndPress(MB_YESNO, 99, &shown);
        // Reset while the labels are still registered, so the next boxes use neither.
        pellix::SetTextTranslator(nullptr);
    }
    EXPECT_TRUE(shown.contains("Yes"));
    EXPECT_TRUE(shown.contains("Nein"));

    // Without the application's labels the toolkit's own stand in; the ids stay right.
    shown.clear();
    ShowAndPress(MB_YESNO, 99, &shown);
    ASSERT_EQ(shown.size(), 2);
    for (const QString& label : shown) {
        EXPECT_FALSE(label.isEmpty());
        EXPECT_FALSE(label == "Ja" || label == "Nein");
    }
    // The test expects the last button in the toolkit's order to be No, and its id to stay IDNO
    // without application labels.
    EXPECT_EQ(ShowAndPress(MB_YESNO, static_cast<int>(shown.size()) - 1), IDNO);
}

TEST(Sink, FileAndColorDialogsAreAnsweredByTheDialogSink)
{
    // Answers file and colour dialogs from queues and records every request;
    // SetDialogSink(nullptr) at the end removes it again.
    pellix::ui::ScriptedDialogSink sink;
    pellix::ui::SetDialogSink(&sink);
    sink.fileAnswers.push_back(CString("/home/kind/Hausaufgabe.hal"));
    CFileDialog open(TRUE, "hal", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Hausaufgaben|*.hal||");
    EXPECT_EQ(open.DoModal(), IDOK);
    // The answered path is split into the file name, the title without extension and the extension
    // without its dot.
    EXPECT_EQ(open.GetPathName(), "/home/kind/Hausaufgabe.hal");
    EXPECT_EQ(open.GetFileName(), "Hausaufgabe.hal");
    EXPECT_EQ(open.GetFileTitle(), "Hausaufgabe");
    EXPECT_EQ(open.GetFileExt(), "hal");
    ASSERT_EQ(sink.fileRequests.size(), 1u);
    EXPECT_TRUE(sink.fileRequests[0].open);
    EXPECT_EQ(sink.fileRequests[0].filter, "Hausaufgaben|*.hal||");
    EXPECT_TRUE(sink.fileRequests[0].flags & OFN_FILEMUSTEXIST);

    CFileDialog save(FALSE, "pdt");
    // The queue is empty here, so the dialog counts as cancelled.
    EXPECT_EQ(save.DoModal(), IDCANCEL); // nothing queued: cancelled

    sink.colorAnswers.push_back(RGB(1, 2, 3));
    CColorDialog color(RGB(200, 0, 0), CC_FULLOPEN);
    EXPECT_EQ(color.DoModal(), IDOK);
    EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));

    // The caller's custom colours travel in and the user's changes come back, also on Cancel.
    COLORREF custom[16] = {};
    custom[0] = RGB(9, 9, 9);
    std::array<COLORREF, 16> changed{};
    changed[15] = RGB(0, 0, 255);
    sink.colorCustomAnswers.push_back(changed);
    CColorDialog cancelled(RGB(1, 1, 1));
    cancelled.m_cc.lpCustColors = custom;
    // Cancelled, yet the queued custom colours are copied back: custom[0] becomes 0 and custom[15]
    // blue, as changed holds them.
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // One entry for each colour dialog shown; index 1 is this cancelled one, which received the
    // caller's custom[0].
    ASSERT_EQ(sink.colorCustomSeen.size(), 2u);
    EXPECT_EQ(sink.colorCustomSeen[1][0], RGB(9, 9, 9));
    EXPECT_EQ(custom[0], 0u);
    EXPECT_EQ(custom[15], RGB(0, 0, 255));
    pellix::ui::SetDialogSink(nullptr);
}

// A dialog without a folder of its own starts in the user's documents, or where the last answer
// lay while that folder is there; never in the working folder, which a reading once left in the
// installation's read-only folder. A folder or a path of the caller's own stays.
TEST(Sink, AFileDialogWithoutAFolderStartsInTheDocumentsOrTheLastFolderUsed)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps runs at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("pellix_file_dialog_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (const char* sub : {"home/Documents", "home/.config", "install", "stick", "old"})
        fs::create_directories(dir / sub);
    const std::string home = (dir / "home").string(), documents = (dir / "home/Documents").string();
    const char* savedHome = std::getenv("HOME");
    // HOME and XDG_CONFIG_HOME are pointed into the temporary folder below, so the documents
    // folder and the remembered last folder both lie there.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string oldHome = savedHome ? savedHome : "", oldConfig = savedConfig ? savedConfig : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "home/.config").c_str(), 1);
    const fs::path oldCwd = fs::current_path();
    // The working folder moves into "install", so a dialog starting there would show up in
    // initialPath.
    fs::current_path(dir / "install");

    pellix::ui::ScriptedDialogSink sink;
    pellix::ui::SetDialogSink(&sink);
    // Queues an answer (nullopt means cancel), opens a dialog with the given name and folder, and
    // returns the starting path the sink received.
    auto ask = [&](const char* name, const char* folder, std::optional<std::string> answer) {
        sink.fileAnswers.push_back(answer ? std::optional<CString>(CString(answer->c_str())) : std::nullopt);
        CFileDialog dialog(TRUE, "hal", name);
        if (folder)
            dialog.m_ofn.strInitialDir = folder;
        dialog.DoModal();
        return std::string(sink.fileRequests.back().initialPath.GetString());
    };
    // Whatever earlier dialogs of this run answered: a last folder that went counts no more.
    ask("*.hal", nullptr, (dir / "old/a.hal").string());
    // With "old" gone, the folder the previous answer left behind no longer counts.
    fs::remove_all(dir / "old");

    // No folder given: documents plus the name, and documents alone when the name is null.
    EXPECT_EQ(ask("*.hal", nullptr, std::nullopt), documents + "/*.hal");
    EXPECT_EQ(ask(nullptr, nullptr, std::nullopt), documents);
    EXPECT_EQ(ask("Lea.pdt", "/srv/profile", std::nullopt), "/srv/profile/Lea.pdt") << "the caller's folder";
    // The caller's absolute path is kept, while the answer's folder "stick" is remembered for the
    // next dialog.
    EXPECT_EQ(ask("/srv/Lea.pdt", nullptr, (dir / "stick/Lea.hal").string()), "/srv/Lea.pdt") << "the caller's path";
    EXPECT_EQ(ask("*.hal", nullptr, std::nullopt), (dir / "stick").string() + "/*.hal") << "the last folder used";
    fs::remove_all(dir / "stick");
    fs::remove_all(dir / "home/Documents");
    // Both stick and documents are gone, so the home folder remains.
    EXPECT_EQ(ask("*.hal", nullptr, std::nullopt), home + "/*.hal") << "no documents folder: home";

    pellix::ui::SetDialogSink(nullptr);
    fs::current_path(oldCwd);
    // Puts HOME and XDG_CONFIG_HOME back; an unset original is unset again.
    for (const auto& [name, value] : {std::pair{"HOME", oldHome}, std::pair{"XDG_CONFIG_HOME", oldConfig}}) {
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    fs::remove_all(dir);
}

TEST(Sink, TheQtColourDialogCarriesTheCustomColoursBothWays)
{
    COLORREF custom[16] = {};
    // custom[i] = RGB(i, 2i, 3i), so index 5 shows as (5, 10, 15) and index 8 stays (8, 16, 24).
    for (int i = 0; i < 16; ++i)
        custom[i] = RGB(i, 2 * i, 3 * i);
    QColor seen;
    QTimer::singleShot(0, [&] {
        // What the dialog shows, then a "user" who changes one custom colour and accepts.
        seen = QColorDialog::customColor(5);
        QColorDialog::setCustomColor(7, QColor(10, 20, 30));
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    pellix::ui::QtDialogSink qt;
    auto answer = qt.ColorDialog(nullptr, RGB(1, 2, 3), "Farbe", custom);
    ASSERT_TRUE(answer.has_value());
    // Accepted without a new current colour, so the answer is the initial RGB(1, 2, 3).
    EXPECT_EQ(*answer, RGB(1, 2, 3));
    EXPECT_EQ(seen, QColor(5, 10, 15));
    EXPECT_EQ(custom[7], RGB(10, 20, 30));
    EXPECT_EQ(custom[8], RGB(8, 16, 24));
}

TEST(Sink, TheQtFileDialogShowsEachFilterWithItsPatternsOnce)
{
    struct Case {
        const char* filter;
        QStringList shown;
    };
    // Pairs are split on |, patterns on ;, and shown space-separated; a name that already ends in
    // its patterns in parentheses, with either separator, is not repeated, while a parenthesis
    // holding something else gets the patterns appended.
    const Case cases[] = {
        {"Text|*.txt;*.log|Alle|*.*||", {"Text (*.txt *.log)", "Alle (*.*)"}},
        {"Hausaufgaben (*.hal)|*.hal||", {"Hausaufgaben (*.hal)"}},
        {"Texte (*.txt;*.log)|*.txt;*.log|", {"Texte (*.txt *.log)"}},
        {"Texte (*.txt *.log)|*.txt;*.log|", {"Texte (*.txt *.log)"}},
        {"Bilder (Fotos)|*.jpg||", {"Bilder (Fotos) (*.jpg)"}},
    };
    pellix::ui::QtDialogSink qt;
    for (const Case& c : cases) {
        QStringList seen;
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                seen = dlg->nameFilters();
                dlg->reject();
            }
        });
        pellix::ui::FileDialogRequest r;
        r.title = "Open";
        r.filter = c.filter;
        // A rejected dialog gives no answer.
        EXPECT_FALSE(qt.FileDialog(nullptr, r).has_value());
        EXPECT_EQ(seen.join(";;").toStdString(), c.shown.join(";;").toStdString()) << c.filter;
    }
}

// The file dialog shows the program's filter names in the interface's language, each with its
// patterns once, and its detail columns as wide as their contents.
TEST(Sink, FileDialogFiltersAreTranslatedAndNamedOnce)
{
    // Translation applies to the whole filter name, before any patterns are appended, so "Alle
    // Dateien" becomes "All files (*.*)".
    pellix::SetTextTranslator([](CString& text) {
        if (text == "Pellix-Profil (*.pdt)")
            text = "Pellix profile (*.pdt)";
        else if (text == "Alle Dateien")
            text = "All files";
    });
    QStringList filters;
    bool columnsFit = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        // With no child of that name, columnsFit stays false and the test fails, so the dialog
        // must be Qt's own widget dialog.
        if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
            columnsFit = details->header()->sectionResizeMode(3) == QHeaderView::ResizeToContents;
        dialog->reject();
    });
    pellix::ui::FileDialogRequest request;
    request.filter = "Pellix-Profil (*.pdt)|*.pdt|Alle Dateien|*.*||";
    pellix::ui::QtDialogSink sink;
    EXPECT_FALSE(sink.FileDialog(nullptr, request).has_value());
    pellix::SetTextTranslator(nullptr);
    EXPECT_EQ(filters, QStringList({"Pellix profile (*.pdt)", "All files (*.*)"}));
    EXPECT_TRUE(columnsFit);
}

} // namespace
