// Printing a view page by page onto PDF.
#include "platform/base/Codepage.h"
#include "platform/base/Registry.h"
#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Print.h"
#include "platform/ui/QtSink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

namespace {

// Printing to a file remembers its folder under the user's key, and the proposal reads it: each
// test keeps a registry of its own, so tests running beside it neither see nor move its folder.
class Print : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_registry.isValid());
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(
            pellix::registry::HiveFiles::InFolder(m_registry.path().toStdString(), 1)));
    }
    void TearDown() override { pellix::registry::SetDefaultStore(nullptr); }

private:
    QTemporaryDir m_registry;
};

int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray data = f.readAll();
    return static_cast<int>(QString::fromLatin1(data).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class PagesView : public CView {
public:
    UINT pages = 3;
    std::vector<UINT> printed;
    CRect drawRect;
    bool began = false, ended = false;
    void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override
    {
        began = true;
        pInfo->SetMaxPage(pages);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        printed.push_back(pInfo->m_nCurPage);
        drawRect = pInfo->m_rectDraw;
        pDC->Rectangle(&pInfo->m_rectDraw);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ended = true; }
};

// A view that finds its page count while printing: it stops through OnPrepareDC.
class GrowingView : public PagesView {
public:
    void OnBeginPrinting(CDC*, CPrintInfo*) override {}
    void OnPrepareDC(CDC*, CPrintInfo* pInfo) override
    {
        if (pInfo)
            pInfo->m_bContinuePrinting = pInfo->m_nCurPage <= 2;
    }
};

TEST_F(Print, ViewsPrintTheirPagesOntoPdf)
{
    QTemporaryDir dir;
    struct Case {
        bool growing;
        int pages;
    } cases[] = {{false, 3}, {true, 2}};
    for (const Case& c : cases) {
        PagesView fixed;
        GrowingView growing;
        PagesView& v = c.growing ? static_cast<PagesView&>(growing) : fixed;
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QString file = dir.filePath(c.growing ? "growing.pdf" : "fixed.pdf");
        printer.setOutputFileName(file);
        CPrintInfo info;
        info.m_bDirect = TRUE;
        EXPECT_EQ(v.PrintTo(&printer, &info), c.pages);
        EXPECT_TRUE(v.ended);
        EXPECT_EQ(v.printed.size(), static_cast<size_t>(c.pages));
        EXPECT_EQ(v.printed.front(), 1u);
        // A4 at 600 dpi is about 4960 x 7016 pixels; the printable part is a bit smaller.
        EXPECT_GT(v.drawRect.Width(), 4000);
        EXPECT_GT(v.drawRect.Height(), v.drawRect.Width());
        EXPECT_EQ(info.m_pPD->GetDevMode()->dmOrientation, DMORIENT_PORTRAIT);
        EXPECT_EQ(PdfPages(file), c.pages);
    }
}

TEST_F(Print, FilePrintAsksTheDialogSink)
{
    QTemporaryDir dir;
    pellix::ui::ScriptedDialogSink sink;
    pellix::ui::SetDialogSink(&sink);
    PagesView cancelled;
    cancelled.OnFilePrint(); // nothing queued: the user cancelled
    EXPECT_FALSE(cancelled.began);
    EXPECT_EQ(sink.printRequests, 1);

    QString file = dir.filePath("job.pdf");
    sink.printAnswers.push_back(CString(file.toStdString()));
    PagesView v;
    v.pages = 2;
    v.OnFilePrint();
    EXPECT_EQ(v.printed.size(), 2u);
    EXPECT_EQ(PdfPages(file), 2);
    pellix::ui::SetDialogSink(nullptr);
}

// A print to file is proposed under the job's name, made a name the file system takes: no
// folder separators or control characters, no leading dot that would hide it; umlauts stay.
TEST_F(Print, TheProposedFileIsTheJobsNameMadeAFileName)
{
    const struct {
        const char* docName;
        const char* file;
    } cases[] = {{"Beim Bäcker", "Beim Bäcker.pdf"},       {"Äpfel/Birnen", "Äpfel-Birnen.pdf"},
                 {"Zeile\teins\r\n", "Zeileeins.pdf"}, {"..versteckt", "versteckt.pdf"},
                 {"", "print.pdf"},                     {"Dr. Öz", "Dr. Öz.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docName);
        QPrinter printer;
        printer.setDocName(QString::fromUtf8(c.docName));
        EXPECT_EQ(QFileInfo(pellix::ui::ProposedPrintFile(printer)).fileName().toStdString(), c.file);
    }
}

// The folder of the last print to file is proposed again with every letter it has, those
// Windows-1252 lacks too; one Windows-1252 can spell is stored in that form, as it always was,
// and a value stored so is read back.
TEST_F(Print, TheLastPrintFolderKeepsItsLetters)
{
    QTemporaryDir dir;
    for (const char* name : {"plain", "\xC5\x81ukasz \xE6\x97\xA5", "\xC3\x9C" "bungen"}) {
        SCOPED_TRACE(name);
        const QString folder = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        QPrinter printed;
        printed.setOutputFormat(QPrinter::PdfFormat);
        printed.setOutputFileName(folder + QStringLiteral("/Blatt.pdf"));
        pellix::ui::RememberPrintFolder(printed);
        QPrinter next;
        next.setDocName(QStringLiteral("Beim B\u00e4cker"));
        EXPECT_EQ(pellix::ui::ProposedPrintFile(next), folder + QStringLiteral("/Beim B\u00e4cker.pdf"));
    }

    const QString older = dir.filePath(QStringLiteral("\u00c4ltere"));
    ASSERT_TRUE(QDir().mkpath(older));
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "SOFTWARE\\Pellix\\Print", KEY_READ | KEY_SET_VALUE), ERROR_SUCCESS);
    char stored[4096] = {};
    ULONG chars = sizeof stored;
    ASSERT_EQ(key.QueryStringValue("Folder", stored, &chars), ERROR_SUCCESS);
    EXPECT_EQ(std::string(stored), pellix::Utf8ToCp1252(dir.filePath(QStringLiteral("\u00dcbungen")).toStdString()));
    ASSERT_EQ(key.SetStringValue("Folder", pellix::Utf8ToCp1252(older.toStdString()).c_str()), ERROR_SUCCESS);
    EXPECT_EQ(QFileInfo(pellix::ui::ProposedPrintFile(QPrinter())).absolutePath(), older);
}

// A folder stored as a relative path would be taken from wherever the program runs: it counts as
// none, and the proposal is the one made without a stored folder.
TEST_F(Print, ARelativeStoredFolderIsNotProposed)
{
    const QString unset = pellix::ui::ProposedPrintFile(QPrinter());
    ASSERT_TRUE(QFileInfo(unset).isAbsolute());
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "SOFTWARE\\Pellix\\Print"), ERROR_SUCCESS);
    for (const char* stored : {".", "..", "./"}) {
        SCOPED_TRACE(stored);
        ASSERT_EQ(key.SetStringValue("Folder", stored), ERROR_SUCCESS);
        EXPECT_EQ(pellix::ui::ProposedPrintFile(QPrinter()), unset);
    }
}

// A folder as deep as the system lets a program name, one with a letter Windows-1252 lacks, is
// proposed again too: the mark in front of it must not make it too long to be read back.
TEST_F(Print, TheDeepestFolderIsProposedAgain)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    const QString part = QStringLiteral("/\u0141") + QString(100, u'a');
    // The path with its end byte fills PATH_MAX but for one byte.
    while (folder.toUtf8().size() + part.toUtf8().size() + 2 < PATH_MAX - 2)
        folder += part;
    folder += u'/' + QString(PATH_MAX - 3 - folder.toUtf8().size(), u'b');
    ASSERT_EQ(folder.toUtf8().size(), PATH_MAX - 2);
    ASSERT_TRUE(QDir().mkpath(folder));
    QPrinter printed;
    printed.setOutputFormat(QPrinter::PdfFormat);
    printed.setOutputFileName(folder + QStringLiteral("/x.pdf"));
    pellix::ui::RememberPrintFolder(printed);
    EXPECT_EQ(QFileInfo(pellix::ui::ProposedPrintFile(QPrinter())).absolutePath(), folder);
}

// Qt's own print dialog shows the proposal in its file field instead of its "print.pdf".
TEST_F(Print, QtPrintDialogShowsTheProposedFile)
{
    QPrinter printer;
    printer.setDocName(QStringLiteral("Beim Bäcker"));
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            shown = file->text();
        dialog->reject();
    });
    pellix::ui::QtDialogSink sink;
    EXPECT_FALSE(sink.PrintDialog(nullptr, &printer));
    EXPECT_EQ(shown, pellix::ui::ProposedPrintFile(printer));
    EXPECT_EQ(QFileInfo(shown).fileName(), QStringLiteral("Beim Bäcker.pdf"));
}

} // namespace
