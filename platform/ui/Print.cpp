#include "platform/ui/Print.h"

#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PrintSetup.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/WinApp.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/ui/WndPrivate_p.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <climits>
#include <string>
#include <string_view>

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : m_dwFlags(dwFlags), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_pParent(pParentWnd),
      m_bSetupOnly(bPrintSetupOnly)
{
    pellix::ui::ApplyPrinterSetup(*m_printer);
}

CPrintDialog::~CPrintDialog() = default;

INT_PTR CPrintDialog::DoModal()
{
    pellix::ModalScope modal;
    if (!pellix::ui::GetDialogSink().PrintDialog(m_pParent ? m_pParent->m_hWnd : nullptr, m_printer.get()))
        return IDCANCEL;
    pellix::ui::RememberPrintFolder(*m_printer);
    m_devMode.dmOrientation = m_printer->pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    m_devMode.dmCopies = static_cast<short>(m_printer->copyCount());
    return IDOK;
}

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE)) {}

CPrintInfo::~CPrintInfo()
{
    delete m_pPD;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo)
        return FALSE;
    // Named before any dialog: the preview's own print dialog proposes the file by it too.
    const CString name = !pInfo->m_strDocName.IsEmpty() ? pInfo->m_strDocName : CString(AfxGetAppName() ? AfxGetAppName() : "");
    pInfo->m_pPD->Printer()->setDocName(QString::fromStdString(pellix::Cp1252ToUtf8(name.View())));
    if (pInfo->m_bDirect || pInfo->m_bPreview)
        return TRUE;
    pInfo->m_pPD->m_pParent = this;
    return pInfo->m_pPD->DoModal() == IDOK;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a known page count one page is printed unless the view says otherwise.
    if (pInfo && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

int CView::PrintTo(QPrinter* printer, CPrintInfo* pInfo)
{
    if (!printer || !pInfo)
        return 0;
    const int dpiX = printer->resolution(), dpiY = printer->resolution();
    CDC dc;
    if (!dc.AttachDevice(printer, dpiX, dpiY, TRUE))
        return 0;
    QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    pInfo->m_rectDraw = CRect(0, 0, page.width(), page.height());
    pInfo->m_pPD->m_devMode.dmOrientation =
        printer->pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    OnBeginPrinting(&dc, pInfo);
    int printed = 0;
    for (pInfo->m_nCurPage = pInfo->GetMinPage(); pInfo->m_nCurPage <= pInfo->GetMaxPage(); ++pInfo->m_nCurPage) {
        pInfo->m_bContinuePrinting = TRUE;
        pInfo->m_rectDraw = CRect(0, 0, page.width(), page.height());
        OnPrepareDC(&dc, pInfo);
        if (!pInfo->m_bContinuePrinting)
            break;
        if (printed > 0)
            printer->newPage();
        dc.SaveDC();
        OnPrint(&dc, pInfo);
        dc.RestoreDC(-1);
        ++printed;
    }
    OnEndPrinting(&dc, pInfo);
    dc.ReleaseTarget();
    return printed;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    // Printing from the command line ("/p", "/pt"): no dialog, on the printer named there.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pCmdInfo
        && (app->m_pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrint
            || app->m_pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo)) {
        info.m_bDirect = TRUE;
        if (!app->m_pCmdInfo->m_strPrinterName.IsEmpty())
            info.m_pPD->Printer()->setPrinterName(QString::fromStdString(pellix::Cp1252ToUtf8(app->m_pCmdInfo->m_strPrinterName.View())));
    }
    if (!OnPreparePrinting(&info))
        return;
    const int pages = PrintTo(info.m_pPD->Printer(), &info);
    if (info.m_bDirect)
        app->m_nCmdLinePrintedPages += pages;
}

namespace pellix::ui {

namespace {

constexpr const char* kPrintKey = "Print";
constexpr const char* kFolderValue = "Folder";

// Under the program's per-user key; a program without a registry key keeps it under its name.
CString PrintKeyPath()
{
    CWinApp* app = AfxGetApp();
    CString base = app ? app->GetAppRegistryKeyPath() : CString();
    if (base.IsEmpty()) {
        const CString name = AfxGetAppName();
        base = CString("SOFTWARE\\") + (name.IsEmpty() ? CString("Pellix") : name);
    }
    return base + "\\" + kPrintKey;
}

// Stored values are Windows-1252 text, and a folder it can spell is kept so, as it always was. A
// folder with other letters ("Łukasz") is kept as UTF-8 behind this mark, the UTF-8 byte order
// mark, which no absolute path starts with: Windows-1252 would turn its letters into '?'.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string StoredFolder(const QString& folder)
{
    const std::string utf8 = folder.toStdString();
    const std::string cp1252 = pellix::Utf8ToCp1252(utf8);
    return pellix::Cp1252ToUtf8(cp1252) == utf8 ? cp1252 : std::string(kUtf8Mark) + utf8;
}

QString FolderOfStored(std::string_view stored)
{
    if (stored.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        return QString::fromUtf8(stored.substr(kUtf8Mark.size()));
    return QString::fromStdString(pellix::Cp1252ToUtf8(stored));
}

QString RememberedFolder()
{
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, PrintKeyPath(), KEY_READ) != ERROR_SUCCESS)
        return {};
    // The deepest folder the system can name, behind the mark.
    char buffer[PATH_MAX + kUtf8Mark.size()];
    ULONG chars = sizeof(buffer);
    if (key.QueryStringValue(kFolderValue, buffer, &chars) != ERROR_SUCCESS)
        return {};
    return FolderOfStored(buffer);
}

// A name as a file name: no folder separator, no control characters, no leading dots (which
// would hide the file); everything else, umlauts too, stays.
QString FileNameOf(const QString& name)
{
    QString out;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\')
            out += u'-';
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return out.trimmed();
}

} // namespace

QString ProposedPrintFile(const QPrinter& printer)
{
    QString folder = RememberedFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QString::fromStdString(pellix::paths::DocumentsDir());
    if (!QFileInfo(folder).isDir())
        folder = QString::fromStdString(pellix::paths::HomeDir());
    QString name = FileNameOf(printer.docName());
    if (name.isEmpty())
        name = QStringLiteral("print");
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void RememberPrintFolder(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    const QString folder = QFileInfo(printer.outputFileName()).absolutePath();
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, PrintKeyPath()) != ERROR_SUCCESS)
        return;
    key.SetStringValue(kFolderValue, StoredFolder(folder).c_str());
}

bool QtDialogSink::PrintDialog(HWND hOwner, QPrinter* printer)
{
    CWnd* w = CWnd::FromHandle(hOwner);
    QPrintDialog dlg(printer, w ? w->GetWidget() : nullptr);
    ProposeFileIn(dlg, *printer);
    return dlg.exec() == QDialog::Accepted;
}

void ProposeFileIn(QPrintDialog& dialog, const QPrinter& printer)
{
    // Qt proposes "print.pdf" in the home folder; its file field is the one named "filename".
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(ProposedPrintFile(printer));
}

bool ScriptedDialogSink::PrintDialog(HWND, QPrinter* printer)
{
    ++printRequests;
    const QString proposed = ProposedPrintFile(*printer);
    printProposals.push_back(CString(pellix::Utf8ToCp1252(proposed.toStdString())));
    if (printAnswers.empty())
        return false;
    auto a = printAnswers.front();
    printAnswers.pop_front();
    if (!a)
        return false;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(a->IsEmpty() ? proposed : QString::fromStdString(pellix::ToNativePath(*a)));
    return true;
}

} // namespace pellix::ui
