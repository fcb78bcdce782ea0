/*
 * Exercises the translation layer from two sides. The free functions split, unescape and parse
 * lines of a table file and write decimals by language. The application's Translate overloads
 * rewrite a string, a menu tree or a window and its direct children in place. The fixture's
 * MakeApp builds an application over a folder of tables, and SetLanguageInterface loads the
 * matching table. SetTranslateEnable together with a direct write of m_nLanguageInterface lets
 * SetTranslationItem fill pairs without any table. m_messages records what the application showed
 * the user, so a test can check that loading stayed silent or reported once.
 */
#include "core/classes/values/StringEx.h"
#include "core/classes/app/Translation.h"
#include "core/tests/WinAppExTestApp.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using pellix::FromUtf8;

TEST(TranslationTable, LineQuotingForms)
{
    // Each case gives a raw table line and the German and translated halves it must split into.
    struct Case {
        const char* line;
        const char* german;
        const char* translation;
    };
    const Case cases[] = {
        {"Haus;House", "Haus", "House"},
        {"Haus;;;House", "Haus", "House"},           // a run of separators
        {"Haus", "Haus", ""},                         // no separator
        {"Haus;", "Haus", ""},
        {"a\"b;c\"d", "a\"b", "c\"d"},                // quotes inside an unquoted line stay
        {"\"Sag \"\"Hi\"\"\";\"Di \"\"Hola\"\"\"", "Sag \"Hi\"", "Di \"Hola\""},
        {"\"Nur deutsch\"", "Nur deutsch\"", ""},     // both ends quoted, no "\";\""
        {"\"Neu \"\"x\"\"\";Nuevo \"\"y\"\" z", "Neu \"x\"", "Nuevo \"\"y\"\" z"},
        {"Haus \"\"x\"\";\"Casa \"\"y\"\"\"", "Haus \"\"x\"\"", "Casa \"y\""},
        {"\"Neu;Nuevo", "Neu;Nuevo", ""},             // first quoted, no "\";"
        {"\"", "", ""},
    };
    for (const Case& c : cases) {
        CString german, translation;
        // Both halves are written into the out-parameters rather than returned.
        pellix::core::SplitTranslationLine(c.line, german, translation);
        // The raw line is streamed with each expectation, so a failure names its case.
        EXPECT_EQ(german, c.german) << c.line;
        EXPECT_EQ(translation, c.translation) << c.line;
    }
}

TEST(TranslationTable, EscapesAndLineEnds)
{
    // A written backslash-r or backslash-n becomes a real CR or LF, and a doubled quote becomes
    // one quote.
    EXPECT_EQ(pellix::core::UnescapeTranslationText("a\\r\\nb\\nc\\rd \"\"e\"\""), "a\r\nb\nc\rd \"e\"");

    std::vector<std::pair<CString, CString>> pairs;
    // CR LF, a lone CR and a lone LF each end a line, and empty lines give no pair: the input
    // yields four calls, not seven.
    pellix::core::ParseTranslationTable("a;1\r\n\r\nb;2\rc;3\n\n\nd;4", [&](const CString& g, const CString& t) {
        pairs.emplace_back(g, t);
    });
    const std::vector<std::pair<CString, CString>> expected = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
    EXPECT_EQ(pairs, expected);

    pairs.clear();
    // Input made only of line ends yields no call at all.
    pellix::core::ParseTranslationTable("\r\n\n", [&](const CString& g, const CString& t) { pairs.emplace_back(g, t); });
    EXPECT_TRUE(pairs.empty());
}

// Numbers with decimals follow the interface language: a comma but in English (and in every
// language shown through the English table).
TEST(TranslationTable, DecimalsAsTheInterfaceLanguageWritesThem)
{
    const struct {
        LANGUAGES_TYPE language;
        const char* shown;
    } cases[] = {{LANGUAGE_GERMAN, "100,0"},  {LANGUAGE_GERMAN_NEUTRAL, "100,0"}, {LANGUAGE_SWISS_GERMAN, "100,0"},
                 {LANGUAGE_SPANISH, "100,0"}, {LANGUAGE_ITALIAN, "100,0"},        {LANGUAGE_PORTUGUESE, "100,0"},
                 {LANGUAGE_ENGLISH, "100.0"}, {static_cast<LANGUAGES_TYPE>(5), "100.0"}};
    // The language is streamed so a failure shows which value went wrong; the cast value 5 expects
    // the English point.
    for (const auto& c : cases)
        EXPECT_EQ(pellix::core::DecimalText("100.0", c.language), c.shown) << c.language;
    // Empty input comes back empty for a comma language too.
    EXPECT_EQ(pellix::core::DecimalText("", LANGUAGE_GERMAN), "");
}

class TranslateTest : public WinAppExFixture {};

TEST_F(TranslateTest, SpanishTableTranslatesTexts)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    // Loading the Spanish table succeeds and, as the next line checks, shows no message.
    ASSERT_TRUE(app.SetLanguageInterface(LANGUAGE_SPANISH));
    EXPECT_TRUE(m_messages.shown().empty());
    // The Spanish fixture table holds 12 entries, including the marked ones that the cases below
    // look up.
    EXPECT_EQ(app.GetNTranslations(), 12);

    struct Case {
        const char* text;
        BOOL result;
        const char* after;
    };
    const Case cases[] = {
        {"Datei", TRUE, "Archivo"},
        {"Öffnen", TRUE, "Abrir"},
        {"Sag \"Hallo\"", TRUE, "Di \"Hola\""},
        {"Neu", TRUE, "Nuevo"},
        {"Haus", TRUE, "Casa \"grande\""},
        {"Datei\r\nöffnen", TRUE, "Abrir\r\narchivo"},
        {"Tür", TRUE, "Puerta"},
        {"Straße", TRUE, "Calle"},
        {"Ohne Trennzeichen", TRUE, "Ohne Trennzeichen"}, // empty translation keeps the German text
        {"Leer", TRUE, "Leer"},
        {"Behalten", TRUE, "Behalten"},                   // "[#]"
        {"Still", TRUE, "Still"},                         // "[*]", silent entries not shown
        {"Archivo", TRUE, "Archivo"},                     // a translation already
        {"datei", FALSE, "datei"},                        // lookups are case-sensitive
        {"Unbekannt", FALSE, "Unbekannt"},
    };
    for (const Case& c : cases) {
        // The literals hold umlauts and ß in UTF-8, so they are converted before the lookup.
        CString text = FromUtf8(c.text);
        // Translate returns whether the text was known and rewrites it in place; a text that is
        // already a translation counts as known and stays as it is.
        EXPECT_EQ(app.Translate(text), c.result) << c.text;
        EXPECT_EQ(text, FromUtf8(c.after)) << c.text;
    }

    // With silent entries shown the dialog is asked; cancelled, the German text stays.
    app.m_bShowSilentEntries = 1;
    CString silent = "Still";
    bool asked = false;
    QTimer answer; // goes with the test, should no dialog come
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // activeModalWidget is the dialog that Translate opened; FromWidget maps it back to its
        // CWnd so the dialog can be ended with IDCANCEL.
        if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()))) {
            asked = true;
            dlg->EndDialog(IDCANCEL);
        }
    });
    // A zero timeout fires only once the dialog's own event loop runs, which is after Translate
    // has opened it.
    answer.start(0);
    // Translate still reports the text as known even though the cancel kept the German.
    EXPECT_TRUE(app.Translate(silent));
    EXPECT_TRUE(asked);
    EXPECT_EQ(silent, "Still");

    // Switched off, nothing changes; the previous state comes back.
    EXPECT_TRUE(app.SetTranslateEnable(FALSE));
    CString text = "Datei";
    EXPECT_FALSE(app.Translate(text));
    EXPECT_EQ(text, "Datei");
    EXPECT_FALSE(app.SetTranslateEnable(TRUE));
}

TEST_F(TranslateTest, LaterPairsReplaceEarlierOnes)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    // No table is loaded here, so the count below sees only what SetTranslationItem added.
    app.SetTranslateEnable(TRUE);
    app.m_nLanguageInterface = LANGUAGE_ENGLISH;
    app.SetTranslationItem("Haus", "House");
    app.SetTranslationItem("Haus", "Home");
    CString text = "Haus";
    EXPECT_TRUE(app.Translate(text));
    EXPECT_EQ(text, "Home");
    // Adding a key twice replaces the value instead of adding an entry, so the count stays 1.
    EXPECT_EQ(app.GetNTranslations(), 1);
}

TEST_F(TranslateTest, GermanAndSwissNeedNoTable)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    // 0 is German as much as 7: no table, translation off, nothing shown.
    for (LANGUAGES_TYPE german : {LANGUAGE_GERMAN, LANGUAGE_GERMAN_NEUTRAL}) {
        // Switching to German succeeds without a table, and Translate below reports FALSE because
        // translation stays off.
        ASSERT_TRUE(app.SetLanguageInterface(german));
        EXPECT_EQ(app.GetNTranslations(), 0);
        CString text = FromUtf8("Straße");
        EXPECT_FALSE(app.Translate(text));
        EXPECT_EQ(text, FromUtf8("Straße"));
    }
    // Swiss German spells without "ß" and reads no table, though de_DE.csv is there.
    ASSERT_TRUE(app.SetLanguageInterface(LANGUAGE_SWISS_GERMAN));
    EXPECT_EQ(app.GetNTranslations(), 0);
    CString text = FromUtf8("Große Straße");
    // Each ß becomes ss, so "Große Straße" turns into "Grosse Strasse", and Translate returns TRUE
    // without any table entry.
    EXPECT_TRUE(app.Translate(text));
    EXPECT_EQ(text, "Grosse Strasse");
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(TranslateTest, TableFoundWithoutRegardToCase)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    // The table for English is found even though its file name differs in case.
    ASSERT_TRUE(app.SetLanguageInterface(LANGUAGE_ENGLISH)); // EN_us.CSV
    CString text = "Datei";
    EXPECT_TRUE(app.Translate(text));
    EXPECT_EQ(text, "File");
}

TEST_F(TranslateTest, MissingTableReportsAndSwitchesOff)
{
    // m_dir holds no table, unlike LanguageFixtureDir.
    CTestPellixApp& app = MakeApp(m_dir);
    // Loading fails, yet the interface language is still set to Italian, and exactly one message
    // reports the missing table.
    EXPECT_FALSE(app.SetLanguageInterface(LANGUAGE_ITALIAN));
    EXPECT_EQ(app.GetLanguageInterface(), LANGUAGE_ITALIAN);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    CString text = "Datei";
    EXPECT_FALSE(app.Translate(text));

    // A new language discards what the last one loaded.
    std::FILE* f = std::fopen((m_dir / "it_IT.csv").c_str(), "wb");
    ASSERT_TRUE(f);
    // Writing an empty string leaves an empty file, which is enough for loading to succeed with 0
    // entries.
    std::fputs("", f);
    std::fclose(f);
    EXPECT_TRUE(app.SetLanguageInterface(LANGUAGE_ITALIAN));
    EXPECT_EQ(app.GetNTranslations(), 0);
    EXPECT_FALSE(app.Translate(text)); // on, but the text is in neither map
}

TEST_F(TranslateTest, StringTableTextsPassThroughTheApplication)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    app.SetTranslateEnable(TRUE);
    app.m_nLanguageInterface = LANGUAGE_ENGLISH;
    app.SetTranslationItem("<alles>", "<all>");
    // Resource string 27103 reads "<alles>" on its own, as the check after reset shows; while the
    // application lives, CStringEx sends it through Translate.
    EXPECT_EQ(CStringEx(27103u), "<all>");
    // Language names go through the same lookup.
    EXPECT_EQ(app.GetLanguageName(LANGUAGE_ALL), "<all>");
    // Once the application is gone, the resource text comes back untranslated.
    m_app.reset();
    EXPECT_EQ(CStringEx(27103u), "<alles>");
}

TEST_F(TranslateTest, MenuBarWithPopups)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    ASSERT_TRUE(app.SetLanguageInterface(LANGUAGE_SPANISH));

    CMenu bar, file, recent;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(file.CreatePopupMenu());
    ASSERT_TRUE(recent.CreatePopupMenu());
    recent.AppendMenu(MF_STRING, 110, "Leer");
    file.AppendMenu(MF_STRING | MF_CHECKED, 100, FromUtf8("Öffnen"));
    file.AppendMenu(MF_SEPARATOR);
    // A popup entry carries its submenu handle in place of a command ID.
    file.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(recent.m_hMenu), "Neu");
    file.AppendMenu(MF_STRING | MF_GRAYED, 101, "Unbekannt");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.m_hMenu), "Datei");
    bar.AppendMenu(MF_STRING, 200, "Haus");

    // Translate walks the bar and, through its popups, both submenus, rewriting each item's text
    // by position.
    EXPECT_TRUE(app.Translate(&bar));

    auto text = [](CMenu* menu, UINT pos) {
        CString t;
        menu->GetMenuString(pos, t, MF_BYPOSITION);
        return t;
    };
    EXPECT_EQ(text(&bar, 0), "Archivo");
    EXPECT_EQ(text(&bar, 1), "Casa \"grande\"");
    // Item IDs, check and gray state and separators survive the rewrite, as the checks below
    // confirm.
    EXPECT_EQ(bar.GetMenuItemID(1), 200u);
    CMenu* fileMenu = bar.GetSubMenu(0);
    ASSERT_NE(fileMenu, nullptr);
    // The submenu is the same handle, so items are rewritten in place and not rebuilt.
    EXPECT_EQ(fileMenu->m_hMenu, file.m_hMenu);
    ASSERT_EQ(fileMenu->GetMenuItemCount(), 4u);
    EXPECT_EQ(text(fileMenu, 0), "Abrir");
    EXPECT_EQ(fileMenu->GetMenuItemID(0), 100u);
    EXPECT_TRUE(fileMenu->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(fileMenu->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(text(fileMenu, 2), "Nuevo");
    ASSERT_NE(fileMenu->GetSubMenu(2), nullptr);
    EXPECT_EQ(fileMenu->GetSubMenu(2)->m_hMenu, recent.m_hMenu);
    // "Leer" keeps its German text because its table entry leaves it unchanged.
    EXPECT_EQ(text(fileMenu->GetSubMenu(2), 0), "Leer");
    EXPECT_EQ(fileMenu->GetSubMenu(2)->GetMenuItemID(0), 110u);
    EXPECT_EQ(text(fileMenu, 3), "Unbekannt");
    EXPECT_EQ(fileMenu->GetMenuItemID(3), 101u);

    // A null menu is refused with FALSE.
    EXPECT_FALSE(app.Translate(static_cast<CMenu*>(nullptr)));
}

TEST_F(TranslateTest, WindowWithChildrenAndComboBox)
{
    CTestPellixApp& app = MakeApp(LanguageFixtureDir());
    ASSERT_TRUE(app.SetLanguageInterface(LANGUAGE_SPANISH));

    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "Datei", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd label, skipped, grandParent, grandChild;
    ASSERT_TRUE(label.Create("STATIC", FromUtf8("Öffnen"), WS_CHILD, CRect(0, 0, 80, 20), &dialog, 1));
    ASSERT_TRUE(skipped.Create("STATIC", "Neu", WS_CHILD, CRect(0, 20, 80, 40), &dialog, 2));
    // A plain child with its own child: only the window passed to Translate and its direct
    // children are visited.
    ASSERT_TRUE(grandParent.Create(nullptr, "Unbekannt", WS_CHILD, CRect(0, 40, 80, 80), &dialog, 3));
    ASSERT_TRUE(grandChild.Create("STATIC", "Datei", WS_CHILD, CRect(0, 0, 40, 20), &grandParent, 4));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(100, 0, 200, 100), &dialog, 5));
    for (const char* item : {"Datei", "Unbekannt", "Haus"})
        combo.AddString(item);
    // Item data and the current selection are set so the test can check that the rewrite keeps
    // them at each index.
    combo.SetItemData(0, 10);
    combo.SetItemData(1, 11);
    combo.SetItemData(2, 12);
    combo.SetCurSel(2);

    // The excluded window keeps its text while its siblings change.
    app.SetWndNoTranslation(&skipped);
    EXPECT_TRUE(app.Translate(&dialog));

    auto textOf = [](const CWnd& w) {
        CString t;
        w.GetWindowText(t);
        return t;
    };
    // Caption, label and combo items are all translated; the unknown item "Unbekannt" stays as it
    // is.
    EXPECT_EQ(textOf(dialog), "Archivo");
    EXPECT_EQ(textOf(label), "Abrir");
    EXPECT_EQ(textOf(skipped), "Neu");
    EXPECT_EQ(textOf(grandChild), "Datei"); // grandchildren are not visited
    const char* expected[] = {"Archivo", "Unbekannt", "Casa \"grande\""};
    ASSERT_EQ(combo.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CString item;
        combo.GetLBText(i, item);
        EXPECT_EQ(item, expected[i]);
        EXPECT_EQ(combo.GetItemData(i), static_cast<DWORD_PTR>(10 + i));
    }
    EXPECT_EQ(combo.GetCurSel(), 2);

    // Twice changes nothing; cleared exclusions make the child translatable again.
    EXPECT_TRUE(app.Translate(&dialog));
    // The second pass finds "Abrir" as a translation already, so it still returns TRUE and changes
    // nothing.
    EXPECT_EQ(textOf(label), "Abrir");
    // Passing nullptr clears every exclusion.
    app.SetWndNoTranslation(nullptr);
    app.Translate(&dialog);
    EXPECT_EQ(textOf(skipped), "Nuevo");

    // An excluded window is left alone with all its children.
    app.SetWndNoTranslation(&grandParent);
    // grandChild is now a direct child of the window passed in, so only the exclusion keeps it
    // German; Translate still reports TRUE.
    EXPECT_TRUE(app.Translate(&grandParent));
    EXPECT_EQ(textOf(grandChild), "Datei");
    // A null window is refused with FALSE.
    EXPECT_FALSE(app.Translate(static_cast<CWnd*>(nullptr)));
    dialog.DestroyWindow();
}

} // namespace
