/*
 * Holds one exercise's settings and moves them between three forms: copies and comparison, an
 * archive stream, and a keyed boxtree frame. Storing writes the version text and then every field
 * in a fixed order. Loading reads that same order into a temporary and checks each bounded value
 * with InRange, which throws when a value lies outside its bounds. The values are copied over only
 * once the whole record has been read. The frame form is lenient instead: a frame of another type
 * or version is refused, but within it a missing or out-of-range key leaves the current value.
 */
#include "Einstellungen.h"

#include "FarbenDialog.h"
#include "FormatCheck_p.h"
#include "boxtree/BoxtreeFrame.h"

#include <cstring>

IMPLEMENT_SERIAL(CEinstellungenDialog, CObject, 1)

using namespace diagnose;

namespace {

// Bounds the readers accept: wide enough for every value the dialogs allow, narrow enough
// that a broken file cannot make a run of hours or a window of giant letters.
constexpr int kMaxMs = 600000;
constexpr int kMaxFontPx = 2000;
constexpr int kMaxJumpPx = 10000;
constexpr int kMaxPasses = 1000;

} // namespace

CEinstellungenDialog::CEinstellungenDialog() = default;

CEinstellungenDialog::CEinstellungenDialog(CWnd*, const char* name)
{
    // A null name leaves the name empty.
    if (name)
        m_strName = name;
}

// The base is copied in the initialiser list and again by the assignment; the field values come
// only from the assignment.
CEinstellungenDialog::CEinstellungenDialog(const CEinstellungenDialog& other)
    : CObject(), CAbstractFileSerialization(other)
{
    *this = other;
}

CEinstellungenDialog::~CEinstellungenDialog() = default;

CEinstellungenDialog& CEinstellungenDialog::operator=(const CEinstellungenDialog& o)
{
    if (this == &o)
        return *this;
    CAbstractFileSerialization::operator=(o);
    CopyValues(o);
    return *this;
}

// Copies every setting field but not the file-serialization base; Serialize depends on this to
// keep its own base state when it takes the values read into a temporary. A new field must be
// added here, to operator==, to both directions of Serialize and to both frame methods.
void CEinstellungenDialog::CopyValues(const CEinstellungenDialog& o)
{
    m_eTestType = o.m_eTestType;
    m_nWordDisplayMs = o.m_nWordDisplayMs;
    m_nPauseDurationMs = o.m_nPauseDurationMs;
    m_nFontSizePx = o.m_nFontSizePx;
    m_nJumpWidthPx = o.m_nJumpWidthPx;
    m_nDistractorIndex = o.m_nDistractorIndex;
    m_bySpeakDelay = o.m_bySpeakDelay;
    m_nInputDelayMs = o.m_nInputDelayMs;
    m_nFixationTimeMs = o.m_nFixationTimeMs;
    m_nPassCount = o.m_nPassCount;
    m_strName = o.m_strName;
    m_strFilePath = o.m_strFilePath;
    m_RunGUID = o.m_RunGUID;
    m_bCardBox = o.m_bCardBox;
    m_strCardBoxText = o.m_strCardBoxText;
    m_nColour1 = o.m_nColour1;
    m_nColour2 = o.m_nColour2;
    m_nResumeIndex = o.m_nResumeIndex;
    m_nHomeworkReset = o.m_nHomeworkReset;
    m_nRunMode = o.m_nRunMode;
}

// Only the two colours change; every other setting stays.
CEinstellungenDialog& CEinstellungenDialog::operator=(const CDiagnoseFarbenDialog& colours)
{
    m_nColour1 = colours.m_nColour1;
    m_nColour2 = colours.m_nColour2;
    return *this;
}

// Compares the same fields CopyValues copies; the GUID is compared byte by byte as a raw GUID.
bool CEinstellungenDialog::operator==(const CEinstellungenDialog& o) const
{
    return m_eTestType == o.m_eTestType && m_nWordDisplayMs == o.m_nWordDisplayMs &&
           m_nPauseDurationMs == o.m_nPauseDurationMs && m_nFontSizePx == o.m_nFontSizePx &&
           m_nJumpWidthPx == o.m_nJumpWidthPx && m_nDistractorIndex == o.m_nDistractorIndex &&
           m_bySpeakDelay == o.m_bySpeakDelay && m_nInputDelayMs == o.m_nInputDelayMs &&
           m_nFixationTimeMs == o.m_nFixationTimeMs && m_nPassCount == o.m_nPassCount && m_strName == o.m_strName &&
           m_strFilePath == o.m_strFilePath && std::memcmp(&static_cast<const GUID&>(m_RunGUID), &static_cast<const GUID&>(o.m_RunGUID), sizeof(GUID)) == 0 && m_bCardBox == o.m_bCardBox &&
           m_strCardBoxText == o.m_strCardBoxText && m_nColour1 == o.m_nColour1 && m_nColour2 == o.m_nColour2 &&
           m_nResumeIndex == o.m_nResumeIndex && m_nHomeworkReset == o.m_nHomeworkReset && m_nRunMode == o.m_nRunMode;
}

void CEinstellungenDialog::Serialize(CArchive& ar)
{
    // The storing order must match the reading order below exactly, because the archive form
    // carries no keys.
    if (ar.IsStoring()) {
        // The version text leads the record; ExpectVersion refuses any other text when reading.
        ar << CString(VersionText());
        ar << static_cast<int>(m_eTestType) << m_nWordDisplayMs << m_nPauseDurationMs << m_nFontSizePx
           << m_nJumpWidthPx << m_nDistractorIndex << m_bySpeakDelay << m_nInputDelayMs << m_nFixationTimeMs
           << m_nPassCount;
        ar << m_strName << m_strFilePath;
        // CGUID::Serialize is not const, hence the cast; the GUID sits between the file path and
        // the card-box flag in both directions.
        const_cast<CGUID&>(m_RunGUID).Serialize(ar);
        ar << m_bCardBox << m_strCardBoxText << static_cast<UINT>(m_nColour1) << static_cast<UINT>(m_nColour2)
           << m_nResumeIndex << m_nHomeworkReset << m_nRunMode;
        return;
    }
    // Read into a copy: a broken stream leaves this object as it was.
    CEinstellungenDialog in;
    // A wrong version throws before any field is read.
    ExpectVersion(ar, VersionText());
    int v = 0;
    ar >> v;
    // The type must lie in Test_First..Test_Last, 0 to 22.
    in.m_eTestType = static_cast<Test_enum_type>(InRange(ar, v, int(Test_First), int(Test_Last)));
    ar >> v;
    in.m_nWordDisplayMs = InRange(ar, v, 0, kMaxMs);
    ar >> v;
    in.m_nPauseDurationMs = InRange(ar, v, 0, kMaxMs);
    ar >> v;
    in.m_nFontSizePx = InRange(ar, v, 1, kMaxFontPx);
    ar >> v;
    in.m_nJumpWidthPx = InRange(ar, v, -kMaxJumpPx, kMaxJumpPx);
    ar >> v;
    in.m_nDistractorIndex = InRange(ar, v, 0, 2);
    // The speak delay is one byte, so every stored value is accepted.
    ar >> in.m_bySpeakDelay;
    ar >> v;
    in.m_nInputDelayMs = InRange(ar, v, 0, kMaxMs);
    ar >> v;
    in.m_nFixationTimeMs = InRange(ar, v, 0, kMaxMs);
    ar >> v;
    in.m_nPassCount = InRange(ar, v, 0, kMaxPasses);
    ar >> in.m_strName >> in.m_strFilePath;
    in.m_RunGUID.Serialize(ar);
    UINT c1 = 0, c2 = 0;
    // The card-box flag, its text, the resume index and the homework reset are taken without
    // bounds; the colours are read as UINT and masked below.
    ar >> in.m_bCardBox >> in.m_strCardBoxText >> c1 >> c2 >> in.m_nResumeIndex >> in.m_nHomeworkReset >> v;
    // Only the low 24 bits are kept, so 0x12345678 becomes 0x345678.
    in.m_nColour1 = c1 & 0xFFFFFF;
    in.m_nColour2 = c2 & 0xFFFFFF;
    // The run mode is checked last; if it throws, this object is still unchanged because
    // everything so far went into the temporary.
    in.m_nRunMode = InRange(ar, v, 0, 2);
    // The file-serialisation state (last error) stays this object's.
    CopyValues(in);
}

// Clears the frame and writes the type name and a Version item, which are what IsOurFrame checks
// on reading, then each field under its own key. The keys must match those in GetFromFrame. Always
// returns 1.
int CEinstellungenDialog::SetToFrame(CBoxtreeFrame& frame) const
{
    frame.RemoveAll();
    frame.m_strType = FrameType();
    frame.m_dwVersion = 1;
    frame.AddData(CString(VersionText()), "Version");
    frame.AddData(static_cast<int>(m_eTestType), "Typ");
    frame.AddData(m_nWordDisplayMs, "Wortdauer");
    frame.AddData(m_nPauseDurationMs, "Pause");
    frame.AddData(m_nFontSizePx, "Schriftgroesse");
    frame.AddData(m_nJumpWidthPx, "Sprungweite");
    frame.AddData(m_nDistractorIndex, "Stoerwoerter");
    // The byte is stored as an int; GetFromFrame takes it back only within 0..255.
    frame.AddData(static_cast<int>(m_bySpeakDelay), "Sprechverzoegerung");
    frame.AddData(m_nInputDelayMs, "Eingabepause");
    frame.AddData(m_nFixationTimeMs, "Fixationsdauer");
    frame.AddData(m_nPassCount, "Durchgaenge");
    frame.AddData(m_strName, "Name");
    frame.AddData(m_strFilePath, "Datei");
    frame.AddData(static_cast<const GUID&>(m_RunGUID), "Lauf");
    frame.AddData(m_bCardBox, "Karteikasten");
    frame.AddData(m_strCardBoxText, "KarteikastenText");
    frame.AddData(static_cast<int>(m_nColour1), "Farbe1");
    frame.AddData(static_cast<int>(m_nColour2), "Farbe2");
    frame.AddData(m_nResumeIndex, "Fortsetzen");
    frame.AddData(m_nHomeworkReset, "HAReset");
    frame.AddData(m_nRunMode, "Modus");
    return 1;
}

int CEinstellungenDialog::GetFromFrame(CBoxtreeFrame& frame)
{
    // A foreign frame returns 0 before any field changes.
    if (!IsOurFrame(frame, FrameType(), VersionText()))
        return 0;
    int type = 0;
    // The type is required: if it is missing or out of range, the method also returns 0 with
    // nothing changed.
    if (!FrameInt(frame, "Typ", type, Test_First, Test_Last))
        return 0;
    m_eTestType = static_cast<Test_enum_type>(type);
    // Keys missing or out of range keep the values held so far.
    FrameInt(frame, "Wortdauer", m_nWordDisplayMs, 0, kMaxMs);
    FrameInt(frame, "Pause", m_nPauseDurationMs, 0, kMaxMs);
    FrameInt(frame, "Schriftgroesse", m_nFontSizePx, 1, kMaxFontPx);
    FrameInt(frame, "Sprungweite", m_nJumpWidthPx, -kMaxJumpPx, kMaxJumpPx);
    FrameInt(frame, "Stoerwoerter", m_nDistractorIndex, 0, 2);
    // The byte goes through an int so that the range check can be applied; the field changes only
    // when the key is present and lies in 0..255.
    int speak = m_bySpeakDelay;
    if (FrameInt(frame, "Sprechverzoegerung", speak, 0, 255))
        m_bySpeakDelay = static_cast<BYTE>(speak);
    FrameInt(frame, "Eingabepause", m_nInputDelayMs, 0, kMaxMs);
    FrameInt(frame, "Fixationsdauer", m_nFixationTimeMs, 0, kMaxMs);
    FrameInt(frame, "Durchgaenge", m_nPassCount, 0, kMaxPasses);
    // Strings, the GUID, the resume index and the homework reset are read without bounds.
    frame.GetData(m_strName, "Name");
    frame.GetData(m_strFilePath, "Datei");
    frame.GetData(static_cast<GUID&>(m_RunGUID), "Lauf");
    FrameInt(frame, "Karteikasten", m_bCardBox, 0, 1);
    frame.GetData(m_strCardBoxText, "KarteikastenText");
    // colour is reused for Farbe2, but each assignment is guarded by its own FrameInt result, so a
    // missing Farbe2 never takes Farbe1's value.
    int colour = 0;
    if (FrameInt(frame, "Farbe1", colour, 0, 0xFFFFFF))
        m_nColour1 = static_cast<COLORREF>(colour);
    if (FrameInt(frame, "Farbe2", colour, 0, 0xFFFFFF))
        m_nColour2 = static_cast<COLORREF>(colour);
    frame.GetData(m_nResumeIndex, "Fortsetzen");
    frame.GetData(m_nHomeworkReset, "HAReset");
    FrameInt(frame, "Modus", m_nRunMode, 0, 2);
    // Returns 1 once type and version matched, however many other keys were missing.
    return 1;
}

void CEinstellungenDialog::SetRunParameters(int selection, int)
{
    // The count is ignored; a negative selection becomes 0, and any other value, such as 5, is
    // stored as given.
    m_nRunMode = selection < 0 ? 0 : selection;
}

int CEinstellungenDialog::GetRunParameters(int count) const
{
    // With no entries there is nothing to clamp to, so the result is 0.
    if (count <= 0)
        return 0;
    // The result is clamped to 0..count-1: a mode of 5 with count 3 gives 2, and a mode of 1 with
    // count 3 gives 1.
    return m_nRunMode < 0 ? 0 : (m_nRunMode > count - 1 ? count - 1 : m_nRunMode);
}
