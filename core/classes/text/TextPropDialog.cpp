/*
 * Implements the settings dialog. SetProperties copies a CTextProp into the dialog's member values
 * and keeps the whole object as m_Given. DoDataExchange moves those values to and from the
 * controls, with range checks. GetSelectedProperties then starts from m_Given and overwrites only
 * the fields that have a control. Cursor widths travel as combo text, converted by WidthToText,
 * TextToWidth and NormaliseWidthText, so the negative width codes show as words. Colour buttons
 * open a picker that shares the sixteen custom colours, and the optional menu loads a ".prp" file
 * into the fields or saves the current fields, recording what was saved for TypedChanges.
 */
#include "core/classes/text/TextPropDialog.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/values/DiskPath.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Archive.h"
#include "platform/base/Codepage.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtSink.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Controls per cursor, indexed as the properties' cursors (0 outer, 1 inner, 2 focus).
constexpr int kActive[3] = {31008, 31009, 31010};
// In each of these arrays the outer cursor has the highest id, so the ids run opposite to the
// cursor index. The message map ranges 31035 to 31037 and 31027 to 31034 cover exactly the three
// width combos and the eight colour buttons.
constexpr int kWidth[3] = {31037, 31036, 31035};
constexpr int kHeight[3] = {31017, 31016, 31018};
constexpr UINT kCursorColour[3] = {31029, 31028, 31027};
constexpr UINT kCursorText[3] = {31032, 31031, 31030};
constexpr UINT kMainBackground = 31033;
constexpr UINT kMainText = 31034;

constexpr UINT kIdsWidth[4] = {27008, 27009, 27011, 27010}; // -1 letter, -2 hot spot, -3 phoneme, -4 word
// First letters accepted as shortcuts by TextToWidth and NormaliseWidthText, in the same order as
// kIdsWidth, so index i stands for width -(i+1).
constexpr char kWidthLetters[4] = {'B', 'H', 'P', 'W'};
// Sixteen COLORREF values of four bytes each, which is the full size of colors.ini.
constexpr int kCustomColourBytes = 16 * 4;

// Leading decimal digits, 0 when none; values too large for an int stay at its maximum.
int LeadingNumber(const CString& text, int* digits = nullptr)
{
    // A long long holds value * 10 for anything below the int maximum without overflow. Once value
    // reaches the maximum, further digits are still counted but no longer added. Example: for
    // "2147483650", the tenth digit lifts value to 2147483650 and the return clamps it to
    // 2147483647.
    long long value = 0;
    int n = 0;
    while (n < text.GetLength() && text[n] >= '0' && text[n] <= '9') {
        if (value < 0x7FFFFFFF)
            value = value * 10 + (text[n] - '0');
        ++n;
    }
    // digits counts every leading digit, including those no longer added, so NormaliseWidthText
    // can tell a number from a word.
    if (digits)
        *digits = n;
    return static_cast<int>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
}

} // namespace

IMPLEMENT_DYNAMIC(CTextPropDialog, CDialog)

BEGIN_MESSAGE_MAP(CTextPropDialog, CDialog)
    ON_WM_CREATE()
    ON_CONTROL_RANGE(CBN_EDITCHANGE, 31035, 31037, OnWidthChanged)
    ON_CONTROL_RANGE(BN_CLICKED, 31027, 31034, OnColourButton)
    ON_COMMAND(4025, OnMenuLoad)
    ON_COMMAND(4026, OnMenuSave)
    ON_COMMAND(4027, OnMenuSaveAs)
END_MESSAGE_MAP()

CTextPropDialog::CTextPropDialog(int withMenu, CWnd* pParent)
    : CDialog(IDD, pParent), m_pCustomColors(std::make_unique<COLORREF[]>(16))
{
    // The menu is loaded only when asked for; OnCreate attaches it when the window is created.
    if (withMenu) {
        m_pMenu = std::make_unique<CMenu>();
        m_pMenu->LoadMenu(IDR_MENU);
    }
    // The colours must be in place before any colour button opens the picker. A missing or short
    // file leaves the sixteen zero-initialised values.
    ReadCustomColors();
}

CTextPropDialog::~CTextPropDialog()
{
    // Every dialog instance writes the colours on destruction, whether or not they changed.
    WriteCustomColors();
}

// --- Custom colours --------------------------------------------------------------------------

CString CTextPropDialog::ColorsFilePath()
{
    return pellix::FromNativePath(pellix::paths::AppConfigDir() + "/colors.ini");
}

void CTextPropDialog::Serialize(CArchive& ar)
{
    BYTE bytes[kCustomColourBytes];
    // Each colour is written low byte first, so the file is little-endian whatever the host byte
    // order.
    if (ar.IsStoring()) {
        for (int i = 0; i < 16; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[i * 4 + b] = static_cast<BYTE>(m_pCustomColors[i] >> (8 * b));
        ar.Write(bytes, sizeof bytes);
        return;
    }
    // A short file leaves the colours as they are.
    if (ar.Read(bytes, sizeof bytes) != sizeof bytes)
        return;
    // Reassembles the little-endian bytes; for example, the bytes 10 20 30 00 give 0x00302010.
    for (int i = 0; i < 16; ++i)
        m_pCustomColors[i] = static_cast<COLORREF>(bytes[i * 4]) | static_cast<COLORREF>(bytes[i * 4 + 1]) << 8 |
                             static_cast<COLORREF>(bytes[i * 4 + 2]) << 16 | static_cast<COLORREF>(bytes[i * 4 + 3]) << 24;
}

void CTextPropDialog::ReadCustomColors()
{
    CFile file;
    // A file that is missing or cannot be opened exclusively just returns and keeps the current
    // colours.
    if (!file.Open(ColorsFilePath(), CFile::modeRead | CFile::shareExclusive | CFile::typeBinary))
        return;
    // Serialize reads all 64 bytes before assigning any colour, so an archive exception, which is
    // swallowed here, leaves the previous colours untouched.
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (CException* failure) {
        failure->Delete();
    }
}

void CTextPropDialog::WriteCustomColors()
{
    // The folder may not exist yet for a new user; errors stay silent.
    const std::string folder = pellix::paths::AppConfigDir();
    CreateDirectoryRecurse(pellix::FromNativePath(folder), nullptr, TRUE);
    const std::string target = pellix::NativePathOf(ColorsFilePath());
    CFile file;
    std::string temp;
    try {
        // Writing goes to a temporary file next to the target, and the target is replaced only
        // after archive and file have both closed without an exception. A failed write therefore
        // leaves the old colors.ini in place.
        temp = pellix::core::OpenTemporaryBeside(file, target, ColorsFilePath());
    } catch (CFileException* failure) {
        failure->Delete();
        return;
    }
    bool written = false;
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // The archive must be closed first so that its buffered bytes reach the file before the
        // file closes.
        ar.Close();
        file.Close();
        written = true;
    } catch (CException* failure) {
        failure->Delete();
        // Abort closes the file without throwing, so the temporary file can still be removed
        // below.
        file.Abort();
    }
    // If either the write or the rename fails, the temporary file is deleted.
    if (!written || std::rename(temp.c_str(), target.c_str()) != 0)
        std::remove(temp.c_str());
}

// --- Values ----------------------------------------------------------------------------------

CString CTextPropDialog::WidthToText(int width)
{
    // The codes -1 to -4 map to kIdsWidth[0] to kIdsWidth[3]; for example, -3 shows kIdsWidth[2].
    // Every other value, including 0 and -5, shows as its decimal number.
    if (width <= -1 && width >= -4)
        return CStringEx(kIdsWidth[-width - 1]);
    return CStringEx::ltoa(width);
}

int CTextPropDialog::TextToWidth(const CString& text)
{
    // An empty combo means width 0.
    if (text.IsEmpty())
        return 0;
    // The words as shown in the interface language first: "Letter" is no number.
    for (int i = 0; i < 4; ++i)
        if (text.CompareNoCase(CStringEx(kIdsWidth[i])) == 0)
            return -(i + 1);
    // Next, any text whose first character is one of the letters, in either case, gives that code
    // before digits are tried.
    const char first = pellix::Cp1252ToUpper(text[0]);
    for (int i = 0; i < 4; ++i)
        if (first == kWidthLetters[i])
            return -(i + 1);
    // Anything else is its leading number: "12px" gives 12. A leading minus sign is not read, so
    // "-3" gives 0.
    return LeadingNumber(text);
}

CString CTextPropDialog::NormaliseWidthText(const CString& text)
{
    // Empty text stays empty, so the user can clear the combo.
    if (text.IsEmpty())
        return text;
    int digits = 0;
    const int number = LeadingNumber(text, &digits);
    // Text starting with digits is cut to its number: "12a" becomes "12" and "007" becomes "7".
    if (digits > 0)
        return CStringEx::ltoa(number); // also leaves a canonical number as it is
    // Otherwise a first character matching one of the letters becomes the full word for that code.
    const char first = pellix::Cp1252ToUpper(text[0]);
    for (int i = 0; i < 4; ++i)
        if (first == kWidthLetters[i])
            return CStringEx(kIdsWidth[i]);
    // Text starting with neither a digit nor one of the letters is cleared.
    return CString();
}

int CTextPropDialog::SetProperties(CTextProp& props)
{
    // The full copy in m_Given supplies every field without a control when GetSelectedProperties
    // builds its result.
    m_Given = props;
    for (int i = 0; i < 3; ++i) {
        m_bCursorActive[i] = props.bCursorActive[i];
        m_strCursorBreit[i] = WidthToText(props.nCursorBreit[i]);
        m_nCursorHoch[i] = static_cast<UINT>(props.nCursorHoch[i]);
        m_colCursor[i] = props.nHintergrundfarbe[i];
        m_colCursorText[i] = props.nTextFarbe[i];
    }
    m_colHintergrund = props.nHintergrundfarbeLesefenster;
    m_colText = props.nTextFarbeLesefenster;
    // The value 255 means no reading type and becomes -1, which leaves the combo with no
    // selection.
    m_nLesetyp = props.bType == 255 ? -1 : props.bType;
    // Any mode shows as a checked box; GetSelectedProperties keeps it while the box stays so.
    m_bRecogniser = props.nRecogniserMode != 0 ? 1 : 0;
    m_bTimer = props.bEnableTimer;
    m_bKeyboard = props.bEnableKeyBoard;
    m_nHotSpot = props.nHotSpot;
    m_nSchwierigkeit = props.nSchwierigkeit;
    // Stored in tenths of a point, so 123 shows as 12.3.
    m_dFontPoints = props.nFontPoints / 10.0;
    m_nKontrast = props.bKontrast;
    m_strAbstract = props.m_Abstract;
    m_strDiscription = props.m_Discription;
    m_nTextdarstellung = props.nTextdarstellung;
    m_nJumpMode = props.nJumpMode;
    m_dWortFactor = props.nWortTimeOutFactor;
    m_dPhonemFactor = props.nPhonemTimeoutFactor;
    return 0;
}

CTextProp CTextPropDialog::GetSelectedProperties()
{
    // Fields without a control keep what SetProperties brought (names, file, homework ...).
    CTextProp props(m_Given);
    for (int i = 0; i < 3; ++i) {
        props.bCursorActive[i] = m_bCursorActive[i];
        props.nCursorBreit[i] = TextToWidth(m_strCursorBreit[i]);
        props.nCursorHoch[i] = static_cast<int>(m_nCursorHoch[i]);
        props.nHintergrundfarbe[i] = m_colCursor[i];
        props.nTextFarbe[i] = m_colCursorText[i];
    }
    props.nHintergrundfarbeLesefenster = m_colHintergrund;
    props.nTextFarbeLesefenster = m_colText;
    // A selection of -1 casts back to 255, the value for no type.
    props.bType = static_cast<BYTE>(m_nLesetyp);
    // Only a change of the check box writes a mode: unchecking gives 0 and newly checking gives 1.
    const bool wasOn = m_Given.nRecogniserMode != 0;
    if ((m_bRecogniser != 0) != wasOn)
        props.nRecogniserMode = m_bRecogniser ? 1 : 0;
    props.bEnableTimer = m_bTimer;
    props.bEnableKeyBoard = m_bKeyboard;
    props.nHotSpot = m_nHotSpot;
    props.nSchwierigkeit = m_nSchwierigkeit;
    // Tenths, truncated; the tolerance keeps 20.3 from becoming 202 through binary rounding.
    props.nFontPoints = static_cast<int>(m_dFontPoints * 10.0 + 1e-7);
    props.bKontrast = static_cast<BYTE>(m_nKontrast);
    props.m_Abstract = m_strAbstract;
    props.m_Discription = m_strDiscription;
    props.nTextdarstellung = m_nTextdarstellung;
    props.nJumpMode = m_nJumpMode;
    props.nWortTimeOutFactor = m_dWortFactor;
    props.nPhonemTimeoutFactor = m_dPhonemFactor;
    return props;
}

INT_PTR CTextPropDialog::DoModal()
{
    pellix::core::ModalDialogGuard guard;
    return CDialog::DoModal();
}

// --- Window ----------------------------------------------------------------------------------

int CTextPropDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A failed base creation returns -1, which aborts window creation; the menu is attached only
    // after it succeeds.
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_pMenu)
        SetMenu(m_pMenu.get());
    return 0;
}

void CTextPropDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The three cursors share one loop because their control arrays are indexed like the property
    // arrays.
    for (int i = 0; i < 3; ++i) {
        DDX_Check(pDX, kActive[i], m_bCursorActive[i]);
        DDX_CBString(pDX, kWidth[i], m_strCursorBreit[i]);
        DDX_Text(pDX, kHeight[i], m_nCursorHoch[i]);
    }
    DDX_CBIndex(pDX, 31079, m_nLesetyp);
    DDX_Check(pDX, 31050, m_bRecogniser);
    DDX_Check(pDX, 31051, m_bTimer);
    DDX_Check(pDX, 31052, m_bKeyboard);
    DDX_CBIndex(pDX, 31074, m_nHotSpot);
    DDX_Text(pDX, 31025, m_nSchwierigkeit);
    // Each DDV check follows the DDX of the same value. When reading the controls, a value out of
    // range makes UpdateData(TRUE) fail, and SaveSelected then saves nothing.
    DDV_MinMaxUInt(pDX, m_nSchwierigkeit, 0, 100);
    DDX_Text(pDX, 31042, m_dFontPoints);
    DDV_MinMaxDouble(pDX, m_dFontPoints, 1, 1000);
    DDX_Text(pDX, 31076, m_nKontrast);
    DDV_MinMaxInt(pDX, m_nKontrast, 0, 100);
    DDX_Text(pDX, 31072, m_strAbstract);
    DDX_Text(pDX, 31073, m_strDiscription);
    DDX_CBIndex(pDX, 31038, m_nTextdarstellung);
    DDX_CBIndex(pDX, 31049, m_nJumpMode);
    DDX_Text(pDX, 31043, m_dWortFactor);
    DDV_MinMaxDouble(pDX, m_dWortFactor, 0, 200);
    DDX_Text(pDX, 31045, m_dPhonemFactor);
    DDV_MinMaxDouble(pDX, m_dPhonemFactor, 0, 200);
}

void CTextPropDialog::OnWidthChanged(UINT id)
{
    // id is whichever of the three width combos changed, as delivered by the message map range.
    CWnd* combo = GetDlgItem(static_cast<int>(id));
    if (!combo)
        return;
    CString text;
    combo->GetWindowText(text);
    const CString normal = NormaliseWidthText(text);
    // The text is rewritten only when normalising changed it. The caret then goes to the end, so
    // typing one of the letters shows the full word with the caret after it.
    if (normal != text) {
        combo->SetWindowText(normal);
        if (auto* box = dynamic_cast<CComboBox*>(combo))
            box->SetEditSel(normal.GetLength(), normal.GetLength());
    }
}

COLORREF* CTextPropDialog::ColourOfButton(UINT id)
{
    // Maps a button id to the dialog value it edits. An unknown id gives nullptr, and
    // OnColourButton then does nothing.
    for (int i = 0; i < 3; ++i) {
        if (id == kCursorColour[i])
            return &m_colCursor[i];
        if (id == kCursorText[i])
            return &m_colCursorText[i];
    }
    if (id == kMainBackground)
        return &m_colHintergrund;
    if (id == kMainText)
        return &m_colText;
    return nullptr;
}

void CTextPropDialog::OnColourButton(UINT id)
{
    COLORREF* value = ColourOfButton(id);
    if (!value)
        return;
    // The picker opens on the current colour (CC_RGBINIT) and works directly on the dialog's
    // custom colour array, which the destructor saves.
    CColorDialog dialog(*value, CC_RGBINIT, this);
    dialog.m_cc.lpCustColors = m_pCustomColors.get();
    if (dialog.DoModal() == IDOK)
        *value = dialog.GetColor();
}

void CTextPropDialog::OnMenuLoad()
{
    // The file is loaded into a separate object, so a cancelled or failed load leaves the fields
    // and m_Given untouched.
    CTextProp loaded;
    if (!loaded.SelectAndLoad(1))
        return;
    // SetProperties also replaces m_Given, so fields without a control come from the loaded file
    // from now on. UpdateData(FALSE) then pushes the values into the controls.
    SetProperties(loaded);
    UpdateData(FALSE);
}

void CTextPropDialog::SaveSelected(int ask)
{
    // The control values are read and validated first; a range error stops the save.
    if (!UpdateData(TRUE))
        return;
    CTextProp props = GetSelectedProperties();
    // A properties set never saved has the bare default name: it goes to the user's config
    // folder, not wherever the program happens to run.
    const CString name = props.m_Filename;
    if (name.Find('/') < 0 && name.Find('\\') < 0) {
        CreateDirectoryRecurse(pellix::FromNativePath(pellix::paths::AppConfigDir()), nullptr, TRUE);
        // For example, a bare name.prp becomes <config folder>/name.prp; the folder is created
        // first in case it does not exist.
        props.m_Filename = pellix::FromNativePath(pellix::paths::AppConfigDir() + "/") + name;
    }
    // Only a completed save records the current field text, after which TypedChanges reports
    // changes only once a field differs from it.
    if (props.SelectAndSave(ask))
        m_strSaved = CDialog::TypedWorkText();
}

// Save uses the stored file name without asking; Save As shows the file dialog first.
void CTextPropDialog::OnMenuSave() { SaveSelected(0); }
void CTextPropDialog::OnMenuSaveAs() { SaveSelected(1); }
