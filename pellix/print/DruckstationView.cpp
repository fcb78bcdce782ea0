/*
 * Runs the print station form: the user picks a chapter in a book tree and sets arcs, colours,
 * segmentation and line spacing, and a sample phrase is fitted into the preview box with those
 * settings. Printing loads the chapter's words in OnPreparePrinting, makes them current in
 * OnBeginPrinting, and draws a header and one page of words per OnPrint, until DrawWords clears
 * the continue flag on the last page. m_pWords and m_nWords point at either the chapter's words or
 * the sample words; DrawSample swaps the sample in and puts the chapter back. A chapter's layout
 * is kept until the body rectangle changes.
 */
#include "pellix/print/DruckstationView.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/Lesenbase.h"
#include "core/classes/values/StringEx.h"
#include "pagewell/OpeningQuotes.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/print/PrintRules.h"
#include "pellix/reading/TreeBookCtrl.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/ContextHelp.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

using pellix::print::PrintOptions;

namespace {

constexpr UINT kIdsSample = 61535;
constexpr UINT kIdsPreview = 61563;
constexpr UINT kIdsPreviewSmaller = 61562;
constexpr UINT kIdsPage = 27157;
constexpr UINT kIdsSegmentationMissing = 61229;
constexpr UINT kIdsNote = 27144;
// Difficulty used when there is no document or no segmentation entry is selected.
constexpr int kDefaultDifficulty = 80;
constexpr int kSwissGerman = 23;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The sample phrase as words: blanks between them, "|" between a word's segments; what follows
// a word's letters (a full stop) stays its punctuation, with the blank before the next word.
std::vector<CWortPrint> SampleWords()
{
    const CString text = pellix::panes::TranslatedText(kIdsSample);
    std::vector<CWortPrint> words;
    int pos = 0;
    // Tokenize skips runs of blanks and yields an empty token only at the end, so the loop reads
    // every word of the phrase once.
    for (CString token = text.Tokenize(" ", pos); !token.IsEmpty(); token = text.Tokenize(" ", pos)) {
        CWort word;
        word.GetFromString(CStringEx(token));
        CWortPrint printed(word);
        // The punctuation runs from the first mark to the token's end: "Haus." gives ". ", while a
        // word without a mark gets just " ".
        const int end = token.FindOneOf(".?!,;:");
        if (end >= 0)
            printed.m_Satzzeichen = token.Mid(end);
        printed.m_Satzzeichen += " ";
        words.push_back(printed);
    }
    return words;
}

// The path is Windows-1252 text as the tree composes it; the disk names are UTF-8.
bool FileExists(const CString& path)
{
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_regular_file(pellix::ToNativePath(path), ec);
}

// The maker's web address for the page header: the machine setting "Webadresse", empty when not set.
CString WebAddress()
{
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return CString();
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, app->GetAppRegistryKey(), KEY_READ) != ERROR_SUCCESS)
        return CString();
    char buffer[512] = {};
    // QueryStringValue takes the buffer's size in characters, the terminator included; the zeroed
    // buffer holds 512 of them.
    ULONG chars = sizeof(buffer);
    if (key.QueryStringValue("Webadresse", buffer, &chars) != ERROR_SUCCESS)
        return CString();
    return CString(buffer);
}

// The segmentation box shows its names in the interface language; each entry carries its
// difficulty, by which it is found and read.
int EntryOfDifficulty(const CComboBox& box, int difficulty)
{
    // Returns the first entry with that difficulty; an empty box or no match gives CB_ERR.
    for (int i = 0; i < box.GetCount(); ++i)
        if (static_cast<int>(box.GetItemData(i)) == difficulty)
            return i;
    return CB_ERR;
}

// The learner's reading font; Arial for a profile that names none.
CString ReadingFace(const CPellixDoc* doc)
{
    // The face comes from the profile file: it need not end within its 32 bytes.
    const int length = doc ? static_cast<int>(strnlen(doc->m_lfReadingFont.lfFaceName, LF_FACESIZE)) : 0;
    // No document or an empty face name both give Arial; the explicit length copies no byte past
    // the name.
    return length ? CString(doc->m_lfReadingFont.lfFaceName, length) : CString("Arial");
}

} // namespace

IMPLEMENT_DYNCREATE(CDruckstationView, CFormView)

BEGIN_MESSAGE_MAP(CDruckstationView, CFormView)
    ON_BN_CLICKED(CDruckstationView::kColour1, OnColour1)
    ON_BN_CLICKED(CDruckstationView::kColour2, OnColour2)
    ON_BN_CLICKED(CDruckstationView::kRecommendBlackWhite, OnRecommendBlackWhite)
    ON_BN_CLICKED(CDruckstationView::kRecommendColour, OnRecommendColour)
    ON_BN_CLICKED(CDruckstationView::kArcs, OnOptionChanged)
    ON_BN_CLICKED(CDruckstationView::kExtraSpace, OnOptionChanged)
    ON_BN_CLICKED(CDruckstationView::kColouredArcs, OnOptionChanged)
    ON_BN_CLICKED(CDruckstationView::kColouredSegments, OnOptionChanged)
    ON_CBN_KILLFOCUS(CDruckstationView::kLineSpacing, OnLineSpacingKillFocus)
    ON_BN_CLICKED(CDruckstationView::kPrintButton, OnPrintButton)
    ON_CBN_SELCHANGE(CDruckstationView::kSegmentation, OnSegmentationChanged)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
    ON_MESSAGE(WM_PRINTREQUEST, OnPrintRequest)
END_MESSAGE_MAP()

CDruckstationView::CDruckstationView()
    : CFormView(static_cast<UINT>(IDD)), m_pTree(std::make_unique<CTreeBookCtrl>()), m_brushWhite(kWhite)
{
    // The sample is split once per view and kept in an array, so m_pWords can point at it exactly
    // as at the chapter's words.
    const std::vector<CWortPrint> sample = SampleWords();
    m_nSampleWords = static_cast<int>(sample.size());
    m_pSampleWords = std::make_unique<CWortPrint[]>(sample.size());
    std::copy(sample.begin(), sample.end(), m_pSampleWords.get());
    // CreatePointFont takes tenths of a point: 250 makes a 25-point title.
    m_fontTitle.CreatePointFont(250, "Arial");
}

CDruckstationView::~CDruckstationView() = default;

CPellixDoc* CDruckstationView::GetPellixDoc() const
{
    // Null when the view has no document or it is not a CPellixDoc; every caller checks.
    return dynamic_cast<CPellixDoc*>(GetDocument());
}

void CDruckstationView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, kLineSpacing, m_comboLineSpacing);
    DDX_Control(pDX, kSegmentation, m_comboSegmentation);
    DDX_Control(pDX, kBookTree, *m_pTree);
    DDX_Control(pDX, kColour2, m_buttonColour2);
    DDX_Control(pDX, kColour1, m_buttonColour1);
    // The controls are bound always; the option fields only when a document exists, read into it
    // by UpdateData(TRUE) and shown from it by UpdateData(FALSE).
    if (CPellixDoc* doc = GetPellixDoc()) {
        DDX_Check(pDX, kFocusFrame, doc->m_bPrintFocusFrame);
        DDX_Check(pDX, kArcs, doc->m_bPrintArcs);
        DDX_Check(pDX, kExtraSpace, doc->m_bPrintExtraSpace);
        DDX_Check(pDX, kColouredArcs, doc->m_bPrintColouredArcs);
        DDX_Check(pDX, kColouredSegments, doc->m_bPrintColouredSegments);
        DDX_CBString(pDX, kLineSpacing, doc->m_strPrintLineSpacing);
    }
}

// --- Options --------------------------------------------------------------------------------

namespace {

PrintOptions OptionsOf(const CPellixDoc& doc)
{
    PrintOptions o;
    o.arcs = doc.m_bPrintArcs != 0;
    o.extraSpace = doc.m_bPrintExtraSpace != 0;
    o.colouredArcs = doc.m_bPrintColouredArcs != 0;
    o.colouredSegments = doc.m_bPrintColouredSegments != 0;
    o.focusFrame = doc.m_bPrintFocusFrame != 0;
    return o;
}

} // namespace

void CDruckstationView::ComposePrintFlags()
{
    CPellixDoc* doc = GetPellixDoc();
    // Without a document the flags come from default options; the drawing flags go to each word's
    // Draw, the layout flags to the layout.
    const pellix::print::PrintFlags f = pellix::print::ComposePrintFlags(doc ? OptionsOf(*doc) : PrintOptions{});
    m_nDrawFlags = f.drawing;
    m_nLayoutFlags = f.layout;
}

void CDruckstationView::UpdateOptionStates()
{
    CPellixDoc* doc = GetPellixDoc();
    CWinAppEx* app = AfxGetAppEx();
    // The helper decides from the options and the interface language string, which is empty
    // without an application.
    const pellix::print::OptionStates s = pellix::print::UpdateOptionStates(
        doc ? OptionsOf(*doc) : PrintOptions{}, app ? app->GetLanguageKontentDIC(LANGUAGE_ALL, FALSE) : CString());
    // Controls missing from the form are skipped.
    for (UINT id : {kExtraSpace, kColouredArcs})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(s.arcOptionsEnabled);
    for (UINT id : {kRecommendBlackWhite, kRecommendColour, kColour1, kColour2})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(s.colourControlsEnabled);
    if (CWnd* w = GetDlgItem(kFocusFrame))
        w->ShowWindow(s.focusFrameVisible ? SW_SHOW : SW_HIDE);
}

void CDruckstationView::RefreshFlags()
{
    ComposePrintFlags();
    Invalidate();
}

void CDruckstationView::OnOptionChanged()
{
    // The checkboxes are read into the document first, since the enabled states and the flags
    // below are derived from it.
    UpdateData(TRUE);
    UpdateOptionStates();
    ComposePrintFlags();
    // The repaint redraws the sample with the new flags.
    Invalidate();
}

void CDruckstationView::ChooseColour(CButtonColour& button, int& colour)
{
    // CC_RGBINIT opens the dialog at the current colour; a cancel leaves the document, button and
    // flags untouched.
    CColorDialog dlg(static_cast<COLORREF>(colour), CC_RGBINIT, this);
    if (dlg.DoModal() != IDOK)
        return;
    // colour is the document's field, passed by reference, so the choice is stored at once.
    colour = static_cast<int>(dlg.GetColor());
    button.SetBackGroundColour(dlg.GetColor());
    button.Invalidate();
    ComposePrintFlags();
    Invalidate();
}

void CDruckstationView::OnColour1()
{
    if (CPellixDoc* doc = GetPellixDoc())
        ChooseColour(m_buttonColour1, doc->m_nPrintColour1);
}

void CDruckstationView::OnColour2()
{
    if (CPellixDoc* doc = GetPellixDoc())
        ChooseColour(m_buttonColour2, doc->m_nPrintColour2);
}

void CDruckstationView::SetRecommendedColours(int colour1, int colour2)
{
    if (CPellixDoc* doc = GetPellixDoc()) {
        doc->m_nPrintColour1 = colour1;
        doc->m_nPrintColour2 = colour2;
    }
    m_buttonColour1.SetBackGroundColour(static_cast<COLORREF>(colour1));
    m_buttonColour2.SetBackGroundColour(static_cast<COLORREF>(colour2));
    // A button is only invalidated once it has a window.
    if (m_buttonColour1.GetSafeHwnd())
        m_buttonColour1.Invalidate();
    if (m_buttonColour2.GetSafeHwnd())
        m_buttonColour2.Invalidate();
    ComposePrintFlags();
    Invalidate();
}

void CDruckstationView::OnRecommendColour()
{
    SetRecommendedColours(0xD1702E, 0x0532E4);
}

void CDruckstationView::OnRecommendBlackWhite()
{
    SetRecommendedColours(0, 0x5A5A5A);
}

void CDruckstationView::OnLineSpacingKillFocus()
{
    CPellixDoc* doc = GetPellixDoc();
    if (!doc)
        return;
    // Pulls the combo's text into the document string before it is normalised.
    UpdateData(TRUE);
    const pellix::print::LineSpacingText spacing = pellix::print::NormalizeLineSpacing(doc->m_strPrintLineSpacing);
    doc->m_strPrintLineSpacing = spacing.text;
    // When the helper asks for the first entry, the list's first text is both selected and stored;
    // otherwise the normalised text is put back into the edit field.
    if (spacing.selectFirst) {
        m_comboLineSpacing.SetCurSel(0);
        CString first;
        m_comboLineSpacing.GetLBText(0, first);
        doc->m_strPrintLineSpacing = first;
    } else {
        m_comboLineSpacing.SetWindowText(spacing.text);
    }
}

// --- Segmentation -----------------------------------------------------------------------------

void CDruckstationView::FillSegmentationCombo()
{
    CPellixDoc* doc = GetPellixDoc();
    CPellixApp* app = PellixApp();
    // Without the combo's window there is nothing to fill or select.
    if (!m_comboSegmentation.GetSafeHwnd())
        return;
    const int wanted = doc ? doc->m_nPrintSegmentation : kDefaultDifficulty;
    // Filled only while empty, so the repeated calls from OnUpdate and LoadChapterForPrint add no
    // duplicates; only printable difficulties enter, in the map's iteration order.
    if (m_comboSegmentation.GetCount() == 0 && app) {
        POSITION pos = app->m_mapSegmentationIds.GetStartPosition();
        while (pos) {
            CString name;
            DWORD difficulty = 0;
            app->m_mapSegmentationIds.GetNextAssoc(pos, name, difficulty);
            if (pellix::print::IsPrintSegmentation(static_cast<int>(difficulty))) {
                const int entry = m_comboSegmentation.AddString(name);
                m_comboSegmentation.SetItemData(entry, difficulty);
            }
        }
    }
    const int found = EntryOfDifficulty(m_comboSegmentation, wanted);
    // A difficulty not in the list falls back to the second entry.
    m_comboSegmentation.SetCurSel(found != CB_ERR ? found : 1);
}

void CDruckstationView::OnSegmentationChanged()
{
    CPellixDoc* doc = GetPellixDoc();
    const int sel = m_comboSegmentation.GetCurSel();
    // A selection of CB_ERR (-1) means nothing is chosen and the document stays as it was.
    if (!doc || sel < 0)
        return;
    // The document keeps the difficulty from the item data, not the shown name.
    doc->m_nPrintSegmentation = static_cast<int>(m_comboSegmentation.GetItemData(sel));
}

// --- The chapter ------------------------------------------------------------------------------

void CDruckstationView::SelectLineSpacing()
{
    CPellixDoc* doc = GetPellixDoc();
    if (!doc || !m_comboLineSpacing.GetSafeHwnd())
        return;
    // An empty setting shows as "1.5".
    const CString wanted = doc->m_strPrintLineSpacing.IsEmpty() ? CString("1.5") : doc->m_strPrintLineSpacing;
    // Searches the whole list from the start; text not found is typed into the edit part instead.
    const int found = m_comboLineSpacing.FindStringExact(-1, wanted);
    if (found != CB_ERR)
        m_comboLineSpacing.SetCurSel(found);
    else
        m_comboLineSpacing.SetWindowText(wanted);
}

// Needs a chapter node under a book node selected; a top-level node has no parent and gives an
// empty path, so FALSE.
BOOL CDruckstationView::LoadChapterForPrint()
{
    CPellixDoc* doc = GetPellixDoc();
    CPellixApp* app = PellixApp();
    CTreeBookCtrl& tree = *m_pTree;
    if (!doc || !tree.GetSafeHwnd())
        return FALSE;
    const HTREEITEM selected = tree.GetSelectedItem();
    if (!selected)
        return FALSE;
    const HTREEITEM parent = tree.GetParentItem(selected);
    const CString bookPath = parent ? tree.GetBookPath(parent) : CString();
    if (bookPath.IsEmpty())
        return FALSE;
    // The chapter index is the node's position among its siblings: the third child gives 2.
    int chapter = 0;
    for (HTREEITEM sibling = tree.GetChildItem(parent); sibling && sibling != selected;
         sibling = tree.GetNextSiblingItem(sibling))
        ++chapter;

    // The questions go on a sheet of their own, which the pages do not carry.
    m_strQuestionSheet.Empty();
    {
        // One open with the last flag TRUE feeds the question sheet; the pages use a second open
        // with it FALSE.
        CBook withQuestions;
        if (withQuestions.OnOpenDocument(bookPath, FALSE, TRUE))
            m_strQuestionSheet = pellix::print::ComposeQuestionSheet(withQuestions, chapter);
    }

    CBook book;
    // An index past the book's chapter count or a book without texts cancels the print.
    if (!book.OnOpenDocument(bookPath, FALSE, FALSE) || chapter >= book.m_nText || !book.m_pTexte)
        return FALSE;
    CTextContents& contents = book.m_pTexte[chapter];
    m_strChapterTitle = contents.m_Titel;
    m_strBookDescription = book.m_Beschreibung;
    m_strBookTitle = book.m_Titel;
    // The count is that of the words read from the text file, not the book's figure.
    m_pPrintWords.reset();
    m_nPrintWords = 0;
    FillSegmentationCombo();

    // The difficulty is the one selected after the combo was refilled, else 80.
    int difficulty = kDefaultDifficulty;
    if (const int sel = m_comboSegmentation.GetCurSel(); sel >= 0)
        difficulty = static_cast<int>(m_comboSegmentation.GetItemData(sel));
    // A negative result means the chapter lacks this segmentation and leads to the notice below.
    const int segmentation = book.GetSegmentierung(chapter, difficulty);
    const CString textPath = segmentation >= 0 ? tree.GetTextFilePath(difficulty) : CString();
    if (segmentation >= 0 && FileExists(textPath)) {
        CLesenbase text;
        // The language content is compared with 23 to choose how the text loads.
        const BOOL swiss = AfxGetAppEx() && AfxGetAppEx()->GetLanguageKontent() == kSwissGerman;
        // A file that does not read leaves pages with header and footer only; the loader said why.
        if (text.Load(textPath, swiss, FALSE) == 0 && text.m_nWort > 0 && text.m_pWort) {
            const int n = static_cast<int>(text.m_nWort);
            m_pPrintWords = std::make_unique<CWortPrint[]>(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                m_pPrintWords[i] = CWortPrint(text.m_pWort[i]);
            m_nPrintWords = n;
            // The text's leading punctuation goes before the first word.
            m_pPrintWords[0].m_strVorText = text.m_LeaderSatzzeichen;
            // An opening quote goes with the word it opens, as on screen, before lines are broken.
            pagewell::MoveOpeningQuotes(m_pPrintWords.get(), n);
            pellix::print::SplitLineBreaks(m_pPrintWords.get(), n);
            // Marked last, after the helpers have run: -1 tells LayoutWords that no layout exists
            // yet.
            m_pPrintWords[0].m_nPage = -1;
        }
        // Shows the document's values again and reselects the segmentation and spacing it holds.
        UpdateData(FALSE);
        FillSegmentationCombo();
        SelectLineSpacing();
        return TRUE;
    }

    // The chapter lacks the chosen segmentation: say which it has and propose one.
    std::vector<int> offered;
    CString list;
    // Runs only when the chapter has a segmentation list; only printable difficulties with a
    // non-empty name are offered.
    for (int i = 0; i < contents.m_nSegmentierungen && contents.listSeg; ++i) {
        const int d = contents.listSeg[i].m_Schwierigkeit;
        CString name;
        if (!pellix::print::IsPrintSegmentation(d) || !app || !app->m_mapSegmentationNames.Lookup(d, name) ||
            name.IsEmpty())
            continue;
        offered.push_back(d);
        list += pellix::Translated(name) + "\r\n"; // the tables key the names in German
    }
    // A negative proposal finds no entry, and the first entry is selected instead.
    const int proposal = pellix::print::ProposeSegmentation(offered);
    MessageBox(CStringEx(kIdsSegmentationMissing) + "\r\n" + list, CStringEx(kIdsNote), MB_OK | MB_ICONINFORMATION);
    const int found = proposal < 0 ? CB_ERR : EntryOfDifficulty(m_comboSegmentation, proposal);
    m_comboSegmentation.SetCurSel(found != CB_ERR ? found : 0);
    // Writes the proposal into the document, so the next print attempt uses it; FALSE here cancels
    // this one.
    OnSegmentationChanged();
    return FALSE;
}

// --- Layout and painting ----------------------------------------------------------------------

int CDruckstationView::LayoutWords(CRect rect, CDC* pDC)
{
    // The chapter keeps its layout once made (its first word's page is -1 until then), as long
    // as it is printed on the same body: a printer chosen in the preview may have another page
    // or resolution, and the positions are device units.
    const bool sample = m_pWords == m_pSampleWords.get();
    // A kept layout returns its last word's page, which is the page count.
    if (!sample && m_nWords > 0 && m_pWords[0].m_nPage != -1 && ::EqualRect(&rect, &m_rectLaidOut))
        return m_pWords[m_nWords - 1].m_nPage;
    // The device is bound before laying out because the positions are in its units.
    m_device.Bind(pDC);
    // Only the chapter's rectangle is remembered; the sample is laid out anew each time, with line
    // spacing 1.0.
    if (!sample)
        m_rectLaidOut = rect;
    return pellix::print::LayoutWords(m_pWords, m_nWords, rect, pDC, m_device, m_nLayoutFlags,
                                      sample ? 1.0 : m_dLineSpacing, m_nDrawFlags);
}

CPen* CDruckstationView::CreateArcPen(CDC* pDC)
{
    LOGBRUSH brush{BS_SOLID, 0, 0};
    // A geometric pen needs a brush; its width is a twelfth of the current font's "A" height, 48
    // units giving 4. The caller owns the pen.
    return new CPen(PS_GEOMETRIC | PS_SOLID, pDC->GetTextExtent("A").cy / 12, &brush);
}

void CDruckstationView::DrawWords(CRect rect, CDC* pDC, CPrintInfo* pInfo)
{
    CPellixDoc* doc = GetPellixDoc();
    if (!pDC)
        return;
    const int saved = pDC->SaveDC();
    CFont font;
    // The size is in points, so times 10 for tenths.
    font.CreatePointFont(m_nPrintPoints * 10, ReadingFace(doc), pDC);
    pDC->SelectObject(&font);
    // On paper the body loses one text height at the top, two at the bottom and a tenth of its
    // width on each side: 4000 wide leaves 3200.
    if (pInfo) {
        const int hA = pDC->GetTextExtent("A").cy;
        rect.top += hA;
        rect.bottom -= 2 * hA;
        const int tenth = rect.Width() / 10;
        rect.left += tenth;
        rect.right -= tenth;
    }
    // Made after the font is selected, since its width comes from that font.
    std::unique_ptr<CPen> arcPen(CreateArcPen(pDC));
    pDC->SelectObject(arcPen.get());
    // The kept sizes belong to the font and device they were measured on: the form's sample
    // is measured on the screen between two print runs of a preview.
    m_device.Bind(pDC);
    const int pages = LayoutWords(rect, pDC);
    if (pInfo) {
        m_nPages = pages;
        // The count lets the print loop and the preview know the pages.
        pInfo->SetMaxPage(static_cast<UINT>(pages));
    }
    DWORD colour1 = doc ? static_cast<DWORD>(doc->m_nPrintColour1) : 0;
    DWORD colour2 = doc ? static_cast<DWORD>(doc->m_nPrintColour2) : 0;
    int alternate = 0;
    // Page 0 stands for the screen sample, where every word is drawn.
    const int page = pInfo ? static_cast<int>(pInfo->m_nCurPage) : 0;
    // The words lie in page order: a page's words are found without walking the pages before.
    CWortPrint* const end = m_pWords + m_nWords;
    CWortPrint* first = m_pWords;
    if (pInfo)
        first = std::partition_point(m_pWords, end, [page](const CWortPrint& w) { return w.m_nPage < page; });
    for (CWortPrint* it = first; it != end; ++it) {
        CWortPrint& word = *it;
        // The first word of the next page ends this page.
        if (pInfo && word.m_nPage != page)
            break;
        // Each word draws from its laid-out position to the body's lower right corner.
        CRect wordRect(word.m_ptPos.x, word.m_ptPos.y, rect.right, rect.bottom);
        // The same colour and alternation variables are handed to each word of this call, starting
        // fresh for each page.
        word.Draw(m_device, pDC, wordRect, m_nLayoutFlags, 3, m_nDrawFlags, &colour1, &colour2, &alternate, nullptr,
                  -1, 1);
    }
    // Restoring deselects the local font and pen before they are destroyed on return.
    pDC->RestoreDC(saved);
    // Once the current page reaches the count, the print loop stops after it: with 3 pages, page 3
    // is the last drawn.
    if (pInfo && page >= pages) {
        pInfo->m_bContinuePrinting = FALSE;
        m_bPrinting = 0;
    }
}

void CDruckstationView::DrawPageHeader(CDC* pDC, CPrintInfo* pInfo)
{
    // Measures first, as every offset below is scaled.
    CalcPageMetrics(pInfo);
    const int saved = pDC->SaveDC();
    if (m_pHeaderFont)
        pDC->SelectObject(m_pHeaderFont.get());
    if (m_pPen)
        pDC->SelectObject(m_pPen.get());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    CRect r = pInfo->m_rectDraw;
    r.DeflateRect(ScaleX(200), ScaleY(100));

    // The chapter title and page number go right and the book title left on the same line, the web
    // address centred between them.
    CString right = m_strChapterTitle + "  " + pellix::panes::TranslatedText(kIdsPage);
    right.AppendFormat(" %u", pInfo->m_nCurPage);
    CRect line = r;
    pDC->DrawText(right, &line, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    line = r;
    pDC->DrawText(m_strBookTitle, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    if (const CString web = WebAddress(); !web.IsEmpty()) {
        line = r;
        pDC->DrawText(web, &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    const int rule = r.top + ScaleY(200);
    pDC->MoveTo(r.left, rule);
    pDC->LineTo(r.right, rule);

    // DT_CALCRECT wraps the description at the body's width and returns its height; an empty
    // description keeps height 0, so the footer sits at the bottom.
    CRect footer(r.left, r.top, r.right, r.top);
    if (!m_strBookDescription.IsEmpty())
        pDC->DrawText(m_strBookDescription, &footer, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int height = footer.Height();
    footer = CRect(r.left, r.bottom - height, r.right, r.bottom);
    if (!m_strBookDescription.IsEmpty())
        pDC->DrawText(m_strBookDescription, &footer, DT_WORDBREAK | DT_NOPREFIX);
    // OnPrint ends the body 50 units above this rule, so the header must be drawn before the
    // words.
    m_nFooterTop = footer.top - ScaleY(50);
    pDC->MoveTo(r.left, m_nFooterTop);
    pDC->LineTo(r.right, m_nFooterTop);
    pDC->RestoreDC(saved);
}

int CDruckstationView::FitSampleFontSize(CDC* pDC, const CRect& rect)
{
    CPellixDoc* doc = GetPellixDoc();
    const CString face = ReadingFace(doc);
    // The profile's size is in tenths: 240 starts at 24 points; 20 without a document.
    const int start = doc ? doc->m_nFontSize / 10 : 20;
    // The helper looks for a size from the start, using the callback's total width of the sample
    // at a size to test it against the available width.
    return pellix::print::FitSamplePoints(start, rect.Width(), [&](int points) {
        CFont font;
        font.CreatePointFont(points * 10, face, pDC);
        const int saved = pDC->SaveDC();
        pDC->SelectObject(&font);
        m_device.Bind(pDC);
        int width = 0;
        for (int i = 0; i < m_nSampleWords; ++i) {
            CRect probe(rect.TopLeft(), CSize(1, 1));
            // Drawing into a 1-by-1 probe yields the word's size; the widths add up to the line's
            // length.
            width += m_pSampleWords[i].Draw(m_device, pDC, probe, m_nLayoutFlags, 7, 0, nullptr, nullptr, nullptr,
                                            nullptr, 0, 0).cx;
        }
        // Restoring per attempt deselects that attempt's font before it is destroyed.
        pDC->RestoreDC(saved);
        return width;
    });
}

void CDruckstationView::DrawSample(CDC* pDC, const CRect& rect)
{
    CPellixDoc* doc = GetPellixDoc();
    const int start = doc ? doc->m_nFontSize / 10 : 20;
    const int points = FitSampleFontSize(pDC, rect);
    // Only a changed text is set: the frame repaints what lies behind it, which is this drawing.
    if (CWnd* label = GetDlgItem(kPreview)) {
        // One text when the profile's size fits, the other when the sample had to be made smaller.
        const CString text = pellix::panes::TranslatedText(points == start ? kIdsPreview : kIdsPreviewSmaller);
        CString shown;
        label->GetWindowText(shown);
        if (shown != text)
            label->SetWindowText(text);
    }
    // With no size found only the label is updated.
    if (points <= 0)
        return;
    CWortPrint* chapter = m_pWords;
    const int chapterCount = m_nWords;
    // The sample takes the chapter's place, so DrawWords draws it and LayoutWords recognises it by
    // its pointer.
    m_pWords = m_pSampleWords.get();
    m_nWords = m_nSampleWords;
    m_nPrintPoints = points;
    // Measure once more at the size found to centre the line in the preview.
    CRect place = rect;
    {
        CFont font;
        font.CreatePointFont(points * 10, ReadingFace(doc), pDC);
        const int saved = pDC->SaveDC();
        pDC->SelectObject(&font);
        m_device.Bind(pDC);
        int width = 0, height = 0;
        for (int i = 0; i < m_nSampleWords; ++i) {
            CRect probe(rect.TopLeft(), CSize(1, 1));
            const CSize s = m_pSampleWords[i].Draw(m_device, pDC, probe, m_nLayoutFlags, 7, 0, nullptr, nullptr, nullptr,
                                                   nullptr, 0, 0);
            width += s.cx;
            height = std::max(height, static_cast<int>(s.cy));
        }
        pDC->RestoreDC(saved);
        // Centres the measured line: a 400-wide line in 600 starts 100 further right.
        if (width < rect.Width())
            place.left += (rect.Width() - width) / 2;
        if (height < rect.Height())
            place.top += (rect.Height() - height) / 2;
    }
    DrawWords(place, pDC, nullptr);
    // Afterwards the print size is the profile's again and the chapter's words are back.
    m_nPrintPoints = start;
    m_pWords = chapter;
    m_nWords = chapterCount;
}

void CDruckstationView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    FitRightColumn(cx);
}

void CDruckstationView::FitRightColumn(int cx)
{
    // Beside the tree on a 1024-pixel screen the pane is narrower than the form: the options and
    // the preview end at the pane's edge instead of under a scroll bar, and the sample is fitted
    // to the preview that shows. They never get narrower than the form's 150 dialog units.
    const CSize form = GetTemplateSize();
    if (form.cx <= 0 || cx <= 0)
        return;
    // form.cx pixels span kFormUnitsWide dialog units, so this is 10 units in pixels.
    const int margin = form.cx * 10 / kFormUnitsWide;
    const int scroll = GetScrollPosition().x;
    int widest = 0;
    for (UINT id : {kOptionsLabel, kArcs, kExtraSpace, kColouredArcs, kColouredSegments, kFocusFrame, kPreview}) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            continue;
        CRect r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        // Client coordinates shift with scrolling; adding the scroll gives positions in the form's
        // own coordinates.
        r.OffsetRect(scroll, 0); // in the form's own coordinates
        // The right edge follows the pane, at least 150 units right of the control's left and at
        // most the form's width less the margin.
        const int right = std::clamp(cx - margin, r.left + form.cx * 150 / kFormUnitsWide, form.cx - margin);
        widest = std::max(widest, static_cast<int>(right));
        // Only controls whose edge changes are moved, back in client coordinates.
        if (right != r.right)
            control->SetWindowPos(nullptr, r.left - scroll, r.top, right - r.left, r.Height(),
                                  SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (widest <= 0)
        return;
    // The scroll width is the widest right edge plus the margin, capped at the form's width, so no
    // scroll bar shows once everything fits.
    const CSize total(std::min<int>(form.cx, widest + margin), form.cy);
    const CSize now = GetTotalSize();
    if (total.cx != now.cx || total.cy != now.cy)
        SetScrollSizes(MM_TEXT, total);
    Invalidate();
}

void CDruckstationView::OnDraw(CDC* pDC)
{
    CWnd* preview = GetDlgItem(kPreview);
    if (!pDC || !preview)
        return;
    CRect rect;
    preview->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // Inside the frame, below its title; moved with the content.
    const int title = pDC->GetTextExtent("A").cy;
    rect.DeflateRect(6, title, 6, 4);
    const CPoint scroll = GetScrollPosition();
    // The DC is prepared in scrolled coordinates, so the client rectangle is moved by the scroll
    // position.
    rect.OffsetRect(scroll);
    DrawSample(pDC, rect);
}

// --- Printing ---------------------------------------------------------------------------------

void CDruckstationView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // The view alone ends the job: the base's guess at the page count is undone.
    const BOOL keep = pInfo ? pInfo->m_bContinuePrinting : FALSE;
    // The flag is saved before and put back after, so only DrawWords decides when printing ends.
    CFormView::OnPrepareDC(pDC, pInfo);
    if (pInfo)
        pInfo->m_bContinuePrinting = keep;
}

BOOL CDruckstationView::OnPreparePrinting(CPrintInfo* pInfo)
{
    CPellixDoc* doc = GetPellixDoc();
    if (!doc || !pInfo)
        return FALSE;
    CWaitCursor wait;
    // Options and spacing text are read into the document before anything derives from them.
    UpdateData(TRUE);
    pInfo->SetMinPage(1);
    pInfo->m_bContinuePrinting = TRUE;
    m_dLineSpacing = pellix::print::ReadLineSpacing(doc->m_strPrintLineSpacing);
    m_bPrinting = 1;
    m_nPages = 0;
    // The colours on the buttons are what gets printed.
    doc->m_nPrintColour1 = static_cast<int>(m_buttonColour1.GetBackGroundColour());
    doc->m_nPrintColour2 = static_cast<int>(m_buttonColour2.GetBackGroundColour());
    // The flags are composed before the chapter is laid out.
    ComposePrintFlags();
    // A chapter that cannot be loaded cancels the job and clears the printing state.
    if (!LoadChapterForPrint()) {
        m_bPrinting = 0;
        return FALSE;
    }
    // The profile keeps tenths; the words print at that size in points.
    m_nPrintPoints = doc->m_nFontSize / 10;
    // The job goes by the chapter's name, which a print to file is proposed under.
    pInfo->m_strDocName = m_strChapterTitle;
    // Returns the framework's result, which may be a cancelled print dialog.
    return DoPreparePrinting(pInfo);
}

void CDruckstationView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // 150 tenths: a 15-point Arial for the frame; the header font is 10 points.
    BeginPrinting(pDC, 150, "Arial");
    m_pHeaderFont = std::make_unique<CFont>();
    m_pHeaderFont->CreatePointFont(100, "Arial", pDC);
    m_pWords = m_pPrintWords.get();
    // Without loaded words the count is 0, and pages carry only header and footer.
    m_nWords = m_pPrintWords ? m_nPrintWords : 0;
    CFormView::OnBeginPrinting(pDC, pInfo);
}

void CDruckstationView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo)
        return;
    CWaitCursor wait;
    DrawPageHeader(pDC, pInfo);
    CRect body = pInfo->m_rectDraw;
    body.DeflateRect(ScaleX(200), ScaleY(300));
    // The body's bottom comes from the footer rule DrawPageHeader just placed.
    body.bottom = m_nFooterTop - ScaleY(50);
    DrawWords(body, pDC, pInfo);
}

void CDruckstationView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // Frees the base's objects; the header font is this view's own.
    EndPrinting();
    m_pHeaderFont.reset();
    CFormView::OnEndPrinting(pDC, pInfo);
}

void CDruckstationView::OnPrintButton()
{
    // Posting lets the click handler return before the preview starts; the button opens the
    // preview, not the print dialog.
    PostMessage(WM_PRINTREQUEST, ID_FILE_PRINT_PREVIEW, 0);
}

LRESULT CDruckstationView::OnPrintRequest(WPARAM wParam, LPARAM)
{
    // Any other id is ignored.
    switch (wParam) {
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        OnFilePrint();
        break;
    case ID_FILE_PRINT_PREVIEW:
        OnFilePrintPreview();
        break;
    default:
        break;
    }
    return 0;
}

// --- The form ---------------------------------------------------------------------------------

void CDruckstationView::OnUpdate(CView*, LPARAM, CObject*)
{
    CPellixDoc* doc = GetPellixDoc();
    CWinAppEx* app = AfxGetAppEx();
    // The loading state spans the whole refill.
    ShowLoading(TRUE);
    UpdateData(FALSE);
    FillSegmentationCombo();
    ComposePrintFlags();
    if (m_pTree->GetSafeHwnd()) {
        m_pTree->m_pDoc = doc;
        // The tree is rebuilt from the templates folder on every update and reselects the node it
        // remembers.
        m_pTree->ClearTree();
        if (app)
            m_pTree->FillFromFolder(app->GetPathVorlagen(LANGUAGE_ALL), TVI_ROOT, FALSE);
        if (m_pTree->m_hSelectItem)
            m_pTree->SelectItem(m_pTree->m_hSelectItem);
    }
    if (CWnd* title = GetDlgItem(kTitle))
        title->SetFont(&m_fontTitle);
    UpdateOptionStates();
    if (doc) {
        m_buttonColour1.SetBackGroundColour(static_cast<COLORREF>(doc->m_nPrintColour1));
        m_buttonColour2.SetBackGroundColour(static_cast<COLORREF>(doc->m_nPrintColour2));
    }
    m_buttonColour1.SetDarstellung(0);
    m_buttonColour2.SetDarstellung(0);
    SelectLineSpacing();
    if (app) {
        // The tree and spacing combo are kept out of translation, so book names and figures keep
        // their text.
        app->SetWndNoTranslation(m_pTree.get());
        app->SetWndNoTranslation(&m_comboLineSpacing);
        app->Translate(this);
    }
    ShowLoading(FALSE);
}

// The form is white behind its controls, as its white controls are.
BOOL CDruckstationView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // Returning TRUE tells Windows the background is done.
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}

HBRUSH CDruckstationView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    static constexpr UINT kWhiteControls[] = {kFocusFrame, kOptionsLabel, kPreview, kTitle, kSpacingLabel,
                                              kRecommendBlackWhite, kRecommendColour, kArcs, kExtraSpace,
                                              kColouredArcs, kColouredSegments};
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    // The view itself, statics without an id (-1 or 0xFFFF) and the listed controls are white; all
    // others get the default.
    const bool white = pWnd == this || (nCtlColor == CTLCOLOR_STATIC && (id == -1 || id == 0xFFFF)) ||
                       std::find(std::begin(kWhiteControls), std::end(kWhiteControls), static_cast<UINT>(id)) !=
                           std::end(kWhiteControls);
    if (white) {
        pDC->SetBkColor(kWhite);
        // The brush is the view's own and lives as long as the view.
        return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
    }
    return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
}
