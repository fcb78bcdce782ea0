// The reading window's tool bar: its list rules, its registry switch, and the bar itself over
// a reading window (contrast live and back on Esc, Start writing the choices, the delay and
// speed bounds, "Ende").
#include "core/classes/app/WinAppEx.h"
#include "pagewell/LeisteSettings.h"
#include "pagewell/LesenLeiste.h"
#include "pagewell/tests/ReadingWindowFixture.h"

#include "platform/base/Registry.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using namespace reading_test;

namespace {

// "Open at startup" lives under the user's key of a program without an application, which every
// such test program shares; the bar writes it back on Start. These tests keep a registry of their
// own, so none of them reads what another one wrote meanwhile.
class OwnRegistry {
public:
    OwnRegistry()
    {
        EXPECT_TRUE(m_dir.isValid());
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(
            pellix::registry::HiveFiles::InFolder(m_dir.path().toStdString(), 1)));
    }
    ~OwnRegistry() { pellix::registry::SetDefaultStore(nullptr); }
    OwnRegistry(const OwnRegistry&) = delete;
    OwnRegistry& operator=(const OwnRegistry&) = delete;

private:
    QTemporaryDir m_dir;
};

TEST(ReadingBarRules, SpeedDelayAndContrastEntries)
{
    struct Speed {
        const char* entry;
        double factor;
    } const speeds[] = {{"<kein Timer>", 0}, {"50 %", 2.0}, {"80 %", 1.25}, {"100 %", 1.0}, {"125 %", 0.8},
                        {"200 % schnell", 0.5}, {"x", 0}};
    for (const Speed& s : speeds)
        EXPECT_DOUBLE_EQ(reading::SpeedFactor(s.entry), s.factor) << s.entry;
    const std::vector<CString> list = {"<kein Timer>", "50 %", "80 %", "100 %", "125 %"};
    // A stored 80 % (1.25) finds its own entry; 0 and unknown factors give entry 0.
    for (const auto& [factor, index] : std::vector<std::pair<double, int>>{
             {1.25, 2}, {0.8, 4}, {1.0, 3}, {2.0, 1}, {0, 0}, {3.0, 0}, {std::nan(""), 0}})
        EXPECT_EQ(reading::SpeedIndex(list, factor), index) << factor;
    EXPECT_EQ(reading::DelayTenths("2.3 Sekunden"), 23) << "not 22 from 22.999...";
    EXPECT_EQ(reading::DelayText(5, "Sekunden"), "0.5 Sekunden");
    EXPECT_EQ(reading::LeadingNumber("100 %"), "100");
    EXPECT_NE(reading::LeadingNumber("100 %"), reading::FormatNumber(10));
    // The beep must come 0.4 s before the next step: base 1000 ms at 100 % leaves 0.6 s.
    EXPECT_TRUE(reading::DelayTooLong(1.0, 1.0, 1000));
    EXPECT_FALSE(reading::DelayTooLong(0.5, 1.0, 1000));
    EXPECT_FALSE(reading::DelayTooLong(1.0, 0, 1000));
    EXPECT_FALSE(reading::DelayTooLong(0, 1.0, 1000));
}

TEST(ReadingBarRules, OpenAtStartupOfAnotherTypeReadsZero)
{
    OwnRegistry registry;
    CLesenLeiste::SetOpenAtStartup(1);
    EXPECT_EQ(CLesenLeiste::GetOpenAtStartup(), 1);
    CString root;
    root.LoadString(27057);
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, ("SOFTWARE\\" + root + "\\" + AfxGetAppName()).GetString()), ERROR_SUCCESS);
    key.SetStringValue("OpenLeseleisteAtStartup", "1");
    EXPECT_EQ(CLesenLeiste::GetOpenAtStartup(), 0);
    CLesenLeiste::SetOpenAtStartup(0);
}

struct BarFixture : WindowFixture {
    OwnRegistry registry;
    static CTextProp BarProps()
    {
        CTextProp props = Props(0);
        for (const char* entry : {"<kein Timer>", "50 %", "80 %", "100 %", "125 %"})
            props.m_GeschwindigkeitListe.AddTail(entry);
        for (const char* entry : {"0.0 ", "0.5 ", "1.0 "})
            props.m_VerzoegerungListe.AddTail(CString(entry) + Text(31098));
        props.m_nPhonemTimeoutBasis = 1000;
        props.nPhonemTimeoutFactor = 1.25;
        return props;
    }
    // Runs `inBar` inside the bar's own loop, opened with Ctrl.
    void WithBar(TestWindow& w, const std::function<void(CLesenLeiste&)>& inBar)
    {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(w.Leiste());
            inBar(*w.Leiste());
        });
        Press(w, Qt::Key_Control);
        Drain();
    }
    static void Pick(CLesenLeiste& bar, CComboBox& box, int index)
    {
        box.SetCurSel(index);
        bar.SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box.m_hWnd));
    }
    static CString StartText(CLesenLeiste& bar)
    {
        CString text;
        bar.GetDlgItemText(2277, text);
        return text;
    }
};

TEST_F(BarFixture, EscRestoresTheContrastAndStartWritesTheChoices)
{
    TestWindow window;
    window.realBar = true;
    const CTextProp props = BarProps();
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    Run(window, [&](TestWindow& w) {
        Press(w, Qt::Key_Down); // 80 %
        WithBar(w, [&](CLesenLeiste& bar) {
            EXPECT_EQ(StartText(bar), Text(28712)) << "opened with Ctrl, nothing changed";
            EXPECT_EQ(bar.m_comboGeschw.GetCurSel(), 2) << "a stored 1.25 opens as 80 %";
            Pick(bar, bar.m_comboKontrast, 3); // 40 %
            Drain();
            EXPECT_EQ(w.GetTextProp().bKontrast, 40) << "the contrast reaches the window at once";
            EXPECT_EQ(StartText(bar), Text(28711));
            Press(bar, Qt::Key_Escape);
        });
        EXPECT_EQ(w.GetTextProp().bKontrast, 80) << "Esc went back to the contrast the bar opened with";
        EXPECT_EQ(w.GetTextProp().nPhonemTimeoutFactor, 1.25);

        WithBar(w, [&](CLesenLeiste& bar) {
            Pick(bar, bar.m_comboGeschw, 4); // 125 %
            Drain(); // the contrast the bar posted arrives before the click, as it does for a person
            Click(bar, 2277);
        });
        EXPECT_DOUBLE_EQ(w.GetTextProp().nPhonemTimeoutFactor, 0.8) << "faster than 100 % keeps the timer";
        EXPECT_EQ(w.GetTextProp().bEnableTimer, 1);
        EXPECT_FALSE(w.cancelled);
        Press(w, Qt::Key_Escape);
    });
}

// The bar that opens at the start of a reading: Esc, pressed where the focus is (the contrast
// box), ends the reading as the window's header says ("Esc: beenden"); it does not start it.
TEST_F(BarFixture, EscInTheBarAtTheStartEndsTheReading)
{
    struct StartBarWindow : TestWindow {
        std::function<void(CLesenLeiste&)> inBar;
        INT_PTR RunLeiste(int startedFromKey) override
        {
            ++barRuns;
            // Runs inside the bar's own loop.
            QTimer::singleShot(0, [this] { inBar(*Leiste()); });
            return CLesenReadOnly2::RunLeiste(startedFromKey);
        }
    } window;
    window.openBarAtStart = 1;
    const CTextProp props = BarProps();
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    window.inBar = [&](CLesenLeiste& bar) {
        EXPECT_EQ(StartText(bar), Text(28711));
        for (int i = 0; i < 100 && QApplication::focusWidget() != bar.m_comboKontrast.GetWidget(); ++i)
            QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (focus != bar.m_comboKontrast.GetWidget()) {
            ADD_FAILURE() << "the contrast box never got the focus";
            bar.EndDialog(IDCANCEL);
            return;
        }
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(focus, &key);
        }
        if (bar.IsWindowVisible()) {
            ADD_FAILURE() << "Esc left the bar open";
            bar.EndDialog(IDCANCEL);
        }
    };
    const INT_PTR result = Run(window, [&](TestWindow& w) {
        EXPECT_EQ(w.barRuns, 1);
        EXPECT_TRUE(w.cancelled) << "Esc started the reading";
        EXPECT_EQ(w.GetAktStatistik()->GetCount(), 0u) << "no step was taken";
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(BarFixture, ResetFindsTheContrastByItsNumber)
{
    TestWindow window;
    window.realBar = true;
    CTextProp props = BarProps();
    props.m_KontrastListe.RemoveAll();
    for (const char* entry : {"100 %", "10 %"})
        props.m_KontrastListe.AddTail(entry);
    props.bKontrast = 10;
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    Run(window, [&](TestWindow& w) {
        WithBar(w, [&](CLesenLeiste& bar) {
            EXPECT_EQ(bar.m_comboKontrast.GetCurSel(), 1) << "10 is not the start of 100 %";
            Press(bar, Qt::Key_Escape);
        });
        EXPECT_EQ(w.GetTextProp().bKontrast, 10);
        Press(w, Qt::Key_Escape);
    });
}

TEST_F(BarFixture, LongDelaysSlowTheSpeedAndEndeClosesBoth)
{
    TestWindow window;
    window.realBar = true;
    CTextProp props = BarProps();
    props.nPhonemTimeoutFactor = 1.0;
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    const INT_PTR result = Run(window, [&](TestWindow& w) {
        WithBar(w, [&](CLesenLeiste& bar) {
            EXPECT_EQ(bar.m_comboGeschw.GetCurSel(), 3);
            Pick(bar, bar.m_comboDelay, 2); // 1.0 s leaves too little at 100 %
            EXPECT_EQ(bar.m_comboGeschw.GetCurSel(), 1) << "moved to 50 %";
            Pick(bar, bar.m_comboGeschw, 3);
            EXPECT_EQ(bar.m_comboDelay.GetCurSel(), 1) << "back to 0.5 s";
            Click(bar, 6031);
        });
        EXPECT_TRUE(w.cancelled);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// In another interface language the bar shows the delays translated where the table has them;
// it still opens on the reading's delay when that entry has no translation, and Start keeps it.
TEST_F(BarFixture, TheDelayIsFoundByItsNumberInATranslatedBox)
{
    CWinAppEx app;
    app.m_nLanguageInterface = LANGUAGE_ENGLISH;
    app.SetTranslateEnable(TRUE);
    app.SetTranslationItem("Sekunden", "seconds");
    app.SetTranslationItem("0.5 Sekunden", "0.5 seconds");
    TestWindow window;
    window.realBar = true;
    CTextProp props = BarProps();
    props.m_VerzoegerungListe.RemoveAll();
    for (const char* entry : {"<ausgeschaltet>", "0.5 Sekunden", "0.7 Sekunden"})
        props.m_VerzoegerungListe.AddTail(entry);
    props.bDelayedBeep = 7;
    ASSERT_EQ(window.Load(file.c_str(), &props, ""), 0);
    Run(window, [&](TestWindow& w) {
        WithBar(w, [&](CLesenLeiste& bar) {
            CString shown;
            bar.m_comboDelay.GetLBText(1, shown);
            EXPECT_EQ(shown, "0.5 seconds");
            EXPECT_EQ(bar.m_comboDelay.GetCurSel(), 2);
            Click(bar, 2277);
        });
        EXPECT_EQ(w.GetTextProp().bDelayedBeep, 7);
        Press(w, Qt::Key_Escape);
    });
}

} // namespace
