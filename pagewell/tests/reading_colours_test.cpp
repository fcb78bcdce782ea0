// The colour preview (fixation letter, fitted size, overlays lined up with the line, colours)
// and the colour settings dialog (depth refusal, "Standard", Cancel), on the offscreen platform.
#include "pagewell/AbstractReadOnlyPreview.h"
#include "pagewell/LesenFarben.h"
#include "pagewell/PagewellCtrl2.h"
#include "pagewell/tests/PagewellTestSupport.h"
#include "core/classes/app/WinAppEx.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/DC.h"
#include "platform/ui/QtSink.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using pagewell_test::Click;

namespace {

// An empty subclass that the tests instantiate and whose members they reach directly. It adds no
// members and no overrides.
class Preview : public CAbstractReadOnlyPreview {};

// A popup host and a child area inside it, as a dialog's preview button.
struct Host {
    // The default area rectangle is the rectangle the overlay test expects the whole-line edit to
    // fill. The area gets control id 21246, the same id the control-form test uses for its
    // control.
    explicit Host(CRect areaRect = CRect(20, 20, 520, 80))
    {
        window.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 200), nullptr, 0);
        area.Create("", WS_CHILD, areaRect, &window, 21246);
    }
    // The child area is destroyed before the popup that parents it.
    ~Host()
    {
        area.DestroyWindow();
        window.DestroyWindow();
    }
    CWnd window;
    CStatic area;
};

// PosFromChar gives a character's position in the edit's client coordinates. Going through screen
// coordinates into the host's client coordinates puts positions from different edits in one frame,
// so the overlays can be compared with the whole line.
CPoint HostPos(CEdit& edit, CWnd& host, int index)
{
    CPoint p = edit.PosFromChar(static_cast<UINT>(index));
    edit.ClientToScreen(&p);
    host.ScreenToClient(&p);
    return p;
}

// Same mapping for a whole window rectangle, so the overlay edits can be compared with the area's
// rectangle of 20, 20, 520, 80.
CRect HostRect(CWnd& wnd, CWnd& host)
{
    CRect r;
    wnd.GetWindowRect(&r);
    host.ScreenToClient(&r);
    return r;
}

// The table is indexed by type for a five-letter segment. For example, type 5 gives 3, the last
// but one of indices 0 to 4, and type 6 gives 0.
TEST(ReadingPreview, FixationLetterByReadingType)
{
    // Five letters: 0 to 3 the middle, 4 the second, 5 the last but one, 6 the first, 7 the last.
    const int five[] = {2, 2, 2, 2, 1, 3, 0, 4};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(CAbstractReadOnlyPreview::FixationIndex(type, 5), five[type]) << "type " << type;
    // A one-letter segment keeps the mark on its letter whatever the type.
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(CAbstractReadOnlyPreview::FixationIndex(type, 1), 0) << "type " << type;
    // An empty segment still yields index 0, never a negative index.
    EXPECT_EQ(CAbstractReadOnlyPreview::FixationIndex(4, 0), 0);
    // For four letters the middle type gives 1, the left of the two middle letters, while five
    // letters give 2.
    EXPECT_EQ(CAbstractReadOnlyPreview::FixationIndex(2, 4), 1);
    // A type outside 0 to 7 falls back to the first letter.
    EXPECT_EQ(CAbstractReadOnlyPreview::FixationIndex(255, 4), 0);
}

// The size comes back in tenths of a point, the unit CreatePointFont takes. The checks pin it as
// the largest size whose text stays narrower than the 150-pixel area: one tenth more reaches 150
// pixels.
TEST(ReadingPreview, SizeFittedInTenthsToANarrowWindow)
{
    Host host(CRect(0, 0, 150, 40));
    const CString text = "Lesen macht Freude";
    CDC* dc = host.area.GetDC();
    ASSERT_TRUE(dc);
    const int size = CAbstractReadOnlyPreview::GetFontPointsVorschau(dc, &host.area, text, nullptr, 150);
    // The old font is selected back before `font` goes out of scope, so the DC never keeps a
    // destroyed font selected.
    auto width = [&](int points) {
        CFont font;
        font.CreatePointFont(points, "Arial", dc);
        CFont* old = dc->SelectObject(&font);
        const int cx = dc->GetTextExtent(text).cx;
        dc->SelectObject(old);
        return cx;
    };
    ASSERT_GT(size, 10);
    EXPECT_LT(size, 150);
    EXPECT_LT(width(size), 150);
    EXPECT_GE(width(size + 1), 150);
    // Nothing fits a window one pixel wide.
    host.area.MoveWindow(0, 0, 1, 40);
    // When no size fits, the result is 0 rather than some small positive size.
    EXPECT_EQ(CAbstractReadOnlyPreview::GetFontPointsVorschau(dc, &host.area, text, nullptr, 150), 0);
    // Releases the DC taken from the area at the start of the test.
    host.area.ReleaseDC(dc);
}

// Worked case: "Lesen macht Freude" has "macht" at characters 6 to 10. Type 5 marks its last but
// one letter, "h" at 9. So the segment overlay runs from character 6 to the space at 11, and the
// fixation overlay runs from 9 to 10.
TEST(ReadingPreview, OverlaysLineUpWithTheWholeLine)
{
    Host host;
    Preview preview;
    preview.m_pParent = &host.window;
    preview.m_TextProp.bType = 5; // the fourth letter of "macht"
    preview.AnzeigeInitialisieren(&host.area, "Lesen", "macht", "Freude", nullptr);
    CEditColour* edits[4];
    for (int i = 0; i < 4; ++i) {
        edits[i] = preview.GetPreviewEdit(i);
        ASSERT_TRUE(edits[i]);
        // The four edits carry control ids 42 to 45, in order: whole line, segment, fixation,
        // rest. They all share help id 125249.
        EXPECT_EQ(edits[i]->GetDlgCtrlID(), 42 + i);
        EXPECT_EQ(edits[i]->GetWindowContextHelpId(), 125249u);
        CString text;
        edits[i]->GetWindowText(text);
        EXPECT_EQ(text, "Lesen macht Freude");
    }
    CEditColour& whole = *edits[0];
    EXPECT_EQ(HostRect(whole, host.window), CRect(20, 20, 520, 80));
    // Every overlay draws each character exactly where the whole line has it.
    for (int i = 1; i < 4; ++i)
        for (int index : {0, 6, 9, 10, 12, 17})
            EXPECT_EQ(HostPos(*edits[i], host.window, index), HostPos(whole, host.window, index))
                << "overlay " << i << " character " << index;
    // The line is centred, and the overlays cover the segment, its fixation letter and the rest.
    const CPoint first = HostPos(whole, host.window, 0);
    // The first character sits more than 5 pixels below the area's top, so the line is not drawn
    // at the top edge.
    EXPECT_GT(first.y, 20 + 5);
    const CRect segment = HostRect(*edits[1], host.window);
    const CRect fixation = HostRect(*edits[2], host.window);
    const CRect rest = HostRect(*edits[3], host.window);
    EXPECT_EQ(segment.left, HostPos(whole, host.window, 6).x);
    EXPECT_EQ(segment.right, HostPos(whole, host.window, 11).x);
    EXPECT_EQ(fixation.left, HostPos(whole, host.window, 9).x);
    EXPECT_EQ(fixation.right, HostPos(whole, host.window, 10).x);
    EXPECT_EQ(rest.left, segment.right);
    // The rest overlay reaches the area's right edge at 520, not just the end of the text.
    EXPECT_EQ(rest.right, 520);
    EXPECT_EQ(segment.top, first.y);
    // Equal gaps above and below the segment inside the 20 to 80 area: the line is centred
    // vertically.
    EXPECT_EQ(segment.top - 20, 80 - segment.bottom);
    preview.AnzeigeLoeschen();
    // After AnzeigeLoeschen the edits are gone, and asking for one returns null.
    EXPECT_EQ(preview.GetPreviewEdit(0), nullptr);
}

// In another interface language the preview shows the sample in that language, and its marks
// lie on that text's words, also after the window it sits in is translated once more.
TEST(ReadingPreview, MarksTheWordsOfTheTranslatedSample)
{
    // The translation state is kept in a registry of the test's own, in a fresh folder. It is
    // removed again after the app and windows have been destroyed at the end of the inner scope.
    const std::filesystem::path dir = UniqueTestDir("preview-translated");
    std::filesystem::create_directories(dir);
    pellix::registry::SetDefaultStore(
        std::make_unique<pellix::registry::RegistryStore>(pellix::registry::HiveFiles::InFolder(dir.string(), 0)));
    {
        CWinAppEx app;
        app.SetTranslateEnable(TRUE);
        app.SetTranslationItem("Lesen macht Freude", "Reading is fun");
        Host host;
        Preview preview;
        preview.m_pParent = &host.window;
        // The first letter, so the fixation overlay covers only the first character of the marked
        // word.
        preview.m_TextProp.bType = 6; // the first letter
        // The sample comes from string resource 28709 here. The checks below expect every edit to
        // show it translated through the item set above.
        preview.AnzeigeInitialisieren(&host.area, 28709, nullptr);
        // The window's own translation, with the exclusions reset as a view does it.
        app.SetWndNoTranslation(nullptr);
        app.Translate(&host.window);

        CEditColour& whole = *preview.GetPreviewEdit(0);
        for (int i = 0; i < 4; ++i) {
            CString text;
            preview.GetPreviewEdit(i)->GetWindowText(text);
            EXPECT_EQ(text, "Reading is fun") << "edit " << i;
        }
        const CRect segment = HostRect(*preview.GetPreviewEdit(1), host.window);
        const CRect fixation = HostRect(*preview.GetPreviewEdit(2), host.window);
        const CRect rest = HostRect(*preview.GetPreviewEdit(3), host.window);
        // In "Reading is fun", "is" is characters 8 and 9, so the segment spans 8 to 10 and its
        // first letter spans 8 to 9. This is the second word, as in the control-form test.
        EXPECT_EQ(segment.left, HostPos(whole, host.window, 8).x);   // "is"
        EXPECT_EQ(segment.right, HostPos(whole, host.window, 10).x);
        EXPECT_EQ(fixation.left, segment.left);
        EXPECT_EQ(fixation.right, HostPos(whole, host.window, 9).x);
        EXPECT_EQ(rest.left, segment.right);
        preview.AnzeigeLoeschen();
    }
    pellix::registry::SetDefaultStore(nullptr);
    std::filesystem::remove_all(dir);
}

// Worked numbers: black text on a white window at 50 % contrast puts the text right of the cursor
// at 127, halfway to white with the .5 dropped. The cursor contrast of 50 moves the red mark and
// the blue fixation colour the same halfway to white, giving 255,127,127 and 127,127,255.
TEST(ReadingPreview, ColoursWithAndWithoutCursorContrast)
{
    Preview preview;
    CTextProp& p = preview.m_TextProp;
    p.nHintergrundfarbeLesefenster = RGB(255, 255, 255);
    p.nTextFarbeLesefenster = RGB(0, 0, 0);
    p.bKontrast = 50;
    p.nTextdarstellung = 1;
    p.nHintergrundfarbe[0] = RGB(255, 0, 0);
    p.nHintergrundfarbe[2] = RGB(0, 0, 255);
    p.SetCursorKontrast(50);
    preview.SetColorsLeftRightOfCursor();
    // Text left of the cursor keeps the full text colour; only the right side is faded.
    EXPECT_EQ(preview.m_crLeft, RGB(0, 0, 0));
    EXPECT_EQ(preview.m_crRight, RGB(127, 127, 127));
    EXPECT_EQ(preview.m_crMarkierung, RGB(255, 127, 127));
    EXPECT_EQ(preview.m_crFixation, RGB(127, 127, 255));
    // With the preview's own cursor-contrast flag off, the mark and fixation colours are used
    // unchanged, whatever contrast the properties hold.
    preview.m_bCursorKontrast = 0;
    preview.SetColorsLeftRightOfCursor();
    EXPECT_EQ(preview.m_crMarkierung, RGB(255, 0, 0));
    EXPECT_EQ(preview.m_crFixation, RGB(0, 0, 255));
}

// Initialising the preview on a control, rather than on a window area, places the control's cursor
// on word 1, segment 0, of the sample.
TEST(ReadingPreview, ControlFormPutsTheCursorOnTheSecondWord)
{
    Host host;
    CPagewellCtrl2 control;
    ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 100, 520, 160), &host.window, 21246));
    Preview preview;
    preview.AnzeigeInitialisieren(control, 28709, nullptr);
    EXPECT_EQ(control.m_nCursorWort, 1);
    EXPECT_EQ(control.m_nCursorPhonem, 0);
    control.DestroyWindow();
}

// The colour dialog with a display depth of the test's choosing.
class Farben : public CLesenFarben {
public:
    using CLesenFarben::operator=;
    // The depth the dialog sees; 24 unless a test lowers it before clicking.
    int bits = 24;

protected:
    // Overrides the dialog's depth query, so the refusal depends only on `bits` and not on the
    // display the test runs on.
    int DisplayBitsPerPixel() override { return bits; }
};

// Answers the colour dialog as scripted and keeps what it was opened with.
class AskedSink : public pellix::ui::ScriptedDialogSink {
public:
    // One pair per colour dialog actually opened, in opening order. A refused button adds nothing.
    std::vector<std::pair<CString, COLORREF>> asked; // title, initial colour
    // Records the request and then defers to the scripted answers, so the answer still comes from
    // colorAnswers in order.
    std::optional<COLORREF> ColorDialog(HWND owner, COLORREF initial, const CString& title, COLORREF* custom) override
    {
        asked.emplace_back(title, initial);
        return ScriptedDialogSink::ColorDialog(owner, initial, title, custom);
    }
};

class ColourDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pellix::ui::SetDialogSink(&dialogs);
        // Mark, fixation, text and window colours are all distinct, so each check can tell which
        // one a button or a dialog was given.
        props = CTextProp::DefaultStruct();
        props.nHintergrundfarbe[0] = RGB(250, 220, 0);
        props.nHintergrundfarbe[2] = RGB(200, 0, 0);
        props.nTextFarbeLesefenster = RGB(0, 0, 0);
        props.nHintergrundfarbeLesefenster = RGB(255, 255, 255);
    }
    // Detaches the sink before the fixture's `dialogs` member is destroyed.
    void TearDown() override { pellix::ui::SetDialogSink(nullptr); }

    AskedSink dialogs;
    // Message boxes go to `boxes` for the fixture's whole lifetime, so refusals are recorded
    // instead of shown.
    pellix::ScriptedSink boxes;
    pellix::ScopedMessageSink scopedBoxes{&boxes};
    tagTextPropStruct props{};
};

// At 15 bits, both the text and the background button show an error box and never open the colour
// dialog. That gives two boxes and no colour requests.
TEST_F(ColourDialogTest, AFifteenBitDisplayRefusesTextAndBackgroundColours)
{
    Farben dialog;
    dialog = props;
    dialog.bits = 15;
    ASSERT_TRUE(dialog.Create(CLesenFarben::IDD));
    for (UINT id : {CLesenFarben::kTextButton, CLesenFarben::kBackgroundButton})
        Click(dialog, id);
    EXPECT_EQ(dialogs.colorRequests, 0);
    ASSERT_EQ(boxes.shown().size(), 2u);
    // The check is that the refusal text contains this number; a failure prints the text.
    EXPECT_NE(boxes.shown()[0].text.Find("32768"), -1) << boxes.shown()[0].text.GetString();
    EXPECT_EQ(boxes.shown()[0].caption, "Fehler");
    // The cursor colours stay free, and more colours let the text colour be chosen too.
    dialogs.colorAnswers = {RGB(1, 2, 3), RGB(4, 5, 6)};
    Click(dialog, CLesenFarben::kCursorButton);
    // Raising the depth to 16 bits is enough for the text button to open the colour dialog.
    dialog.bits = 16;
    Click(dialog, CLesenFarben::kTextButton);
    EXPECT_EQ(dialogs.colorRequests, 2);
    ASSERT_EQ(dialogs.asked.size(), 2u);
    // Each dialog opens on the colour the button currently stands for, under its own title.
    EXPECT_EQ(dialogs.asked[0], std::make_pair(CString("Textmarkierung einstellen"), RGB(250, 220, 0)));
    EXPECT_EQ(dialogs.asked[1], std::make_pair(CString("Textfarbe einstellen"), RGB(0, 0, 0)));
    EXPECT_EQ(dialog.m_btnMarkierung.GetBackGroundColour(), RGB(1, 2, 3));
    EXPECT_EQ(dialog.m_btnTextfarbe.GetBackGroundColour(), RGB(4, 5, 6));
    EXPECT_EQ(dialog.m_TextProp.nTextFarbeLesefenster, RGB(4, 5, 6));
    // The preview shows the new cursor colour at full strength.
    EXPECT_EQ(dialog.m_crMarkierung, RGB(1, 2, 3));
    dialog.DestroyWindow();
}

// Covers two cases: without SetStandard called before Create, the Standard button stays hidden;
// with it, the button is shown and applies the given colours.
TEST_F(ColourDialogTest, StandardOnlyAfterSetStandardAndCancelRestoresTheCursorColours)
{
    Farben plain;
    plain = props;
    ASSERT_TRUE(plain.Create(CLesenFarben::IDD));
    EXPECT_FALSE(plain.GetDlgItem(CLesenFarben::kStandardButton)->GetStyle() & WS_VISIBLE);
    plain.DestroyWindow();

    Farben dialog;
    dialog = props;
    tagTextPropStruct standard = props;
    standard.nHintergrundfarbe[0] = RGB(0, 255, 0);
    standard.nTextFarbeLesefenster = RGB(0, 0, 128);
    dialog.SetStandard(standard);
    ASSERT_TRUE(dialog.Create(CLesenFarben::IDD));
    EXPECT_TRUE(dialog.GetDlgItem(CLesenFarben::kStandardButton)->GetStyle() & WS_VISIBLE);
    // Standard copies the given mark and text colours onto the buttons.
    Click(dialog, CLesenFarben::kStandardButton);
    EXPECT_EQ(dialog.m_btnMarkierung.GetBackGroundColour(), RGB(0, 255, 0));
    EXPECT_EQ(dialog.m_btnTextfarbe.GetBackGroundColour(), RGB(0, 0, 128));
    dialogs.colorAnswers = {RGB(9, 9, 9)};
    Click(dialog, CLesenFarben::kFixationButton);
    EXPECT_EQ(dialog.m_btnFixation.GetBackGroundColour(), RGB(9, 9, 9));
    // Cancel brings the cursor colours back to what the dialog opened with. This undoes both the
    // Standard mark colour and the fixation colour picked afterwards.
    Click(dialog, IDCANCEL);
    EXPECT_EQ(dialog.m_btnMarkierung.GetBackGroundColour(), RGB(250, 220, 0));
    EXPECT_EQ(dialog.m_btnFixation.GetBackGroundColour(), RGB(200, 0, 0));
    dialog.DestroyWindow();
}

// Looking up "CEditEx" by name must find the runtime class whose base is CEdit, while the pagewell
// library must export no CEditEx constructor.
TEST(PagewellEditEx, NeitherExportedNorARuntimeClass)
{
    // Core's edit keeps the class name to itself while pagewell is loaded.
    CRuntimeClass* byName = CRuntimeClass::FromName("CEditEx");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetBaseClass(), RUNTIME_CLASS(CEdit));
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_info info{};
    // dladdr names the loaded object that holds FixationIndex, so the symbol lookup below searches
    // that object.
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&CAbstractReadOnlyPreview::FixationIndex), &info));
    // RTLD_NOLOAD only returns a handle to an object that is already loaded; it never loads a
    // second copy.
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    // These are the mangled complete-object (C1) and base-object (C2) constructors of
    // pagewell::CEditEx. Neither may be visible to dlsym.
    EXPECT_EQ(dlsym(library, "_ZN8pagewell7CEditExC1Ev"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN8pagewell7CEditExC2Ev"), nullptr);
    dlclose(library);
    dlclose(self);
}

} // namespace
