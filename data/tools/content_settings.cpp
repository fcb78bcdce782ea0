#include "content_settings.h"

#include "core/classes/text/TextProp.h"
#include "core/classes/values/FileName.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/Einstellungen.h"
#include "platform/base/String.h"

#include <cstdio>

namespace content {
namespace {

// Segmentation "Silbenweise": the demo library is compiled by syllables and by whole words, and
// syllables are where every reading type starts.
constexpr UINT kBySyllables = 80;

struct ReadingType {
    const char* name; // the type's German name, as the tree and the instruction pages know it
    int textDisplay;  // nTextdarstellung
    int hotSpot;      // nHotSpot: which letter of a syllable is the fixation letter
    double stepFactor; // nPhonemTimeoutFactor: 1.0 is "100 %", 1.25 "80 %"
    BYTE contrast;    // of the hidden part, where a part is hidden
    const char* abstract;
    const char* description;
};

// In the order of the types' numbers (bType); the file names carry the number so the tree lists
// them in that order and not alphabetically.
const ReadingType kReadingTypes[] = {
    {"Augenbewegungen", 0, 0, 1.0, 100, "Gleichmäßige Augenbewegungen von Silbe zu Silbe.",
     "Der Lesecursor rückt Silbe für Silbe im eingestellten Tempo weiter. Der Blick folgt ihm und bleibt auf dem "
     "hervorgehobenen Buchstaben in der Mitte der Silbe."},
    {"Lesegeschwindigkeit", 0, 0, 1.0, 100, "Das Lesetempo nach und nach steigern.",
     "Der Lesecursor gibt einen gleichmäßigen Takt vor. Wenn das Mitlesen sicher gelingt, wird das Tempo erhöht."},
    {"Regressionen verhindern", 4, 0, 1.0, 10, "Nicht mit den Augen zurückspringen.",
     "Bereits gelesener Text wird abgedeckt, sodass ein Blick zurück ins Leere geht."},
    {"Zu frühen Blicksprung verhindern", 2, 0, 1.25, 10, "Jede Silbe ganz lesen, bevor der Blick weiterwandert.",
     "Der Text rechts vom Lesecursor bleibt verdeckt, bis der Cursor ihn erreicht."},
    {"Halbseitenblindheit links", 0, 2, 1.25, 100, "Lesen bei Ausfall der linken Gesichtsfeldhälfte.",
     "Der Fixationsbuchstabe sitzt auf dem zweiten Buchstaben jeder Silbe, damit der Wortanfang nicht übersehen wird."},
    {"Halbseitenblindheit rechts", 0, 4, 1.25, 100, "Lesen bei Ausfall der rechten Gesichtsfeldhälfte.",
     "Der Fixationsbuchstabe sitzt auf dem vorletzten Buchstaben jeder Silbe, damit das Wortende nicht verloren geht."},
    {"Neglect links", 0, 1, 1.25, 100, "Die Aufmerksamkeit auf die linke Seite richten.",
     "Der Fixationsbuchstabe sitzt auf dem ersten Buchstaben jeder Silbe."},
    {"Neglect rechts", 0, 3, 1.25, 100, "Die Aufmerksamkeit auf die rechte Seite richten.",
     "Der Fixationsbuchstabe sitzt auf dem letzten Buchstaben jeder Silbe."},
};

struct Exercise {
    int type;
    const char* name; // the heading of the type's instruction page
    int wordMs;
    int pauseMs;
    int fontPx;
    int jumpPx;
    BYTE speakDelay; // tenths of a second; only the speaking type uses it
};

// The exercise types that have an instruction page of their own. Times suit a first session:
// a word shown long enough to be read at a glance, a group of words a little longer.
const Exercise kExercises[] = {
    {0, "Wörter blitzartig lesen", 300, 500, 60, 0, 0},
    {2, "Einzelwörter abschreiben", 500, 500, 60, 0, 0},
    {3, "Wörter wiederholt lesen", 300, 500, 60, 0, 0},
    {4, "Wörter erkennen", 300, 500, 60, 0, 0},
    {5, "Wörter schnell erfassen", 150, 500, 60, 0, 0},
    {6, "Wortgruppen abschreiben", 800, 500, 50, 0, 0},
    {7, "Einzelwörter eingeben", 500, 500, 60, 0, 0},
    {8, "Wortgruppen eingeben", 800, 500, 50, 0, 0},
    {9, "Blicksprung zu Wörtern", 400, 800, 60, 150, 0},
    {10, "Blicksprung zu Wörtern, große Sprünge", 400, 800, 60, 300, 0},
    {11, "Blicksprung mit Karteikasten", 400, 800, 60, 150, 0},
    {12, "Großer Blicksprung mit Karteikasten", 400, 800, 60, 300, 0},
    {17, "Wörter blitzartig erkennen", 300, 500, 60, 0, 0},
    {22, "Wörter lesen und hören", 500, 500, 60, 0, 10},
};

bool Saved(CAbstractFileSerialization& file, const CFileName& path)
{
    if (file.OnSaveDocument(path, FALSE))
        return true;
    std::fprintf(stderr, "%s: %s\n", pellix::ToUtf8(path).c_str(), pellix::ToUtf8(file.GetLastErrorText()).c_str());
    return false;
}

} // namespace

bool WriteSettings(const std::string& folderCp1252)
{
    const CFileName folder(CString(folderCp1252.c_str()));
    for (size_t i = 0; i < std::size(kReadingTypes); ++i) {
        const ReadingType& t = kReadingTypes[i];
        CTextProp prop;
        prop.bType = static_cast<BYTE>(i);
        prop.nSchwierigkeit = kBySyllables;
        prop.nJumpMode = 1; // syllable by syllable
        prop.nTextdarstellung = t.textDisplay;
        prop.nHotSpot = t.hotSpot;
        prop.nPhonemTimeoutFactor = t.stepFactor;
        prop.bKontrast = t.contrast;
        prop.bShowSatzzeichen = 1;
        // The cursor marks the syllable, the focus its fixation letter; soft colours that keep
        // black text readable on them.
        prop.nCursorBreit[0] = prop.nCursorBreit[1] = -3;
        prop.nCursorBreit[2] = -2;
        prop.nHintergrundfarbe[0] = RGB(255, 236, 140);
        prop.nHintergrundfarbe[1] = RGB(200, 230, 255);
        prop.nHintergrundfarbe[2] = RGB(255, 160, 80);
        prop.m_Name = pellix::FromUtf8(t.name);
        prop.m_Abstract = pellix::FromUtf8(t.abstract);
        prop.m_Discription = pellix::FromUtf8(t.description);
        CString file;
        file.Format("%02d %s.prp", static_cast<int>(i + 1), prop.m_Name.GetString());
        if (!Saved(prop, folder ^ file))
            return false;
    }
    const CString extension = diagnose::Str(diagnose::kIdSettingsExtension);
    for (const Exercise& e : kExercises) {
        CEinstellungenDialog settings;
        settings.m_eTestType = static_cast<Test_enum_type>(e.type);
        settings.m_strName = pellix::FromUtf8(e.name);
        settings.m_nWordDisplayMs = e.wordMs;
        settings.m_nPauseDurationMs = e.pauseMs;
        settings.m_nFontSizePx = e.fontPx;
        settings.m_nJumpWidthPx = e.jumpPx;
        settings.m_bySpeakDelay = e.speakDelay;
        if (!Saved(settings, folder ^ (settings.m_strName + extension)))
            return false;
    }
    return true;
}

} // namespace content
