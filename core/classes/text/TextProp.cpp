/*
 * Holds the reading settings of a text: a fixed binary record (tagTextPropStruct) plus names, an
 * ID, speech settings, extra data and three string lists. The binary archive writes a version
 * text, the record length, the raw record, three strings and then optional blocks, each switched
 * on by a flag inside the record. The frame form and the XML form both walk the kFields table,
 * where each entry gives a key, a kind and a way to reach the member, so both forms read and write
 * the same keys in the same order. The difficulty is split into a tens key and a units key when
 * written and summed again when read. File dialogs and error boxes go through the platform layer.
 */
#include "core/classes/text/TextProp.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/values/CoreException.h"
#include "platform/base/Archive.h"
#include "platform/base/MessageSink.h"
#if defined(PELLIX_HAVE_PLATFORM_UI)
#include "platform/ui/QtSink.h"
#endif

#include <charconv>
#include <cstring>
#include <string>

IMPLEMENT_SERIAL(CTextProp, CObject, 1)

namespace {

// String resource holding the file's version text; if it cannot be loaded, the literal below is
// used instead.
constexpr UINT kIdVersion = 27012;
constexpr UINT kIdBadFormat = 27007;
constexpr UINT kIdError = 27020;
constexpr UINT kIdFirstType = 27149; // 27149..27156: the eight reading-training types
// Used both as the length written in front of the raw record and as the most bytes read into it.
constexpr DWORD kRecordSize = sizeof(tagTextPropStruct);

// The version text as the file stores it: never translated.
CString VersionText()
{
    CString text;
    if (!text.LoadString(kIdVersion))
        text = "Properties V1.0";
    return text;
}

// The kind picks the AddData, GetData or tag overload to use; UInt and Color share one path.
enum class Kind { Int, UInt, Color, Double, Byte, Text, Guid };

// at returns the address of the member inside the given object, so one static table serves any
// CTextProp.
struct Field {
    const char* key;
    Kind kind;
    void* (*at)(CTextProp&);
};

// The lambda captures nothing, so it converts to the plain function pointer that Field::at
// expects.
#define PELLIX_TEXTPROP_FIELD(key, kind, member) \
    Field { key, kind, [](CTextProp& p) -> void* { return &p.member; } }

// The frame's and the XML form's fields after the two difficulty keys, in stored order.
const Field kFields[] = {
    PELLIX_TEXTPROP_FIELD("bCursorActive[0]", Kind::Int, bCursorActive[0]),
    PELLIX_TEXTPROP_FIELD("bCursorActive[1]", Kind::Int, bCursorActive[1]),
    PELLIX_TEXTPROP_FIELD("bCursorActive[2]", Kind::Int, bCursorActive[2]),
    PELLIX_TEXTPROP_FIELD("nCursorHoch[0]", Kind::Int, nCursorHoch[0]),
    PELLIX_TEXTPROP_FIELD("nCursorHoch[1]", Kind::Int, nCursorHoch[1]),
    PELLIX_TEXTPROP_FIELD("nCursorHoch[2]", Kind::Int, nCursorHoch[2]),
    PELLIX_TEXTPROP_FIELD("nCursorBreit[0]", Kind::Int, nCursorBreit[0]),
    PELLIX_TEXTPROP_FIELD("nCursorBreit[1]", Kind::Int, nCursorBreit[1]),
    PELLIX_TEXTPROP_FIELD("nCursorBreit[2]", Kind::Int, nCursorBreit[2]),
    PELLIX_TEXTPROP_FIELD("nHintergrundfarbe[0]", Kind::Color, nHintergrundfarbe[0]),
    PELLIX_TEXTPROP_FIELD("nHintergrundfarbe[1]", Kind::Color, nHintergrundfarbe[1]),
    PELLIX_TEXTPROP_FIELD("nHintergrundfarbe[2]", Kind::Color, nHintergrundfarbe[2]),
    PELLIX_TEXTPROP_FIELD("nTextFarbe[0]", Kind::Color, nTextFarbe[0]),
    PELLIX_TEXTPROP_FIELD("nTextFarbe[1]", Kind::Color, nTextFarbe[1]),
    PELLIX_TEXTPROP_FIELD("nTextFarbe[2]", Kind::Color, nTextFarbe[2]),
    PELLIX_TEXTPROP_FIELD("nHintergrundfarbeLesefenster", Kind::Color, nHintergrundfarbeLesefenster),
    PELLIX_TEXTPROP_FIELD("nTextFarbeLesefenster", Kind::Color, nTextFarbeLesefenster),
    PELLIX_TEXTPROP_FIELD("nTextdarstellung", Kind::Int, nTextdarstellung),
    PELLIX_TEXTPROP_FIELD("nFontPoints", Kind::Int, nFontPoints),
    PELLIX_TEXTPROP_FIELD("nPhonemTimeoutFactor", Kind::Double, nPhonemTimeoutFactor),
    PELLIX_TEXTPROP_FIELD("nWortTimeOutFactor", Kind::Double, nWortTimeOutFactor),
    PELLIX_TEXTPROP_FIELD("bKontrast", Kind::Byte, bKontrast),
    PELLIX_TEXTPROP_FIELD("bType", Kind::Byte, bType),
    PELLIX_TEXTPROP_FIELD("bIsHausaufgabe", Kind::Byte, bIsHausaufgabe),
    PELLIX_TEXTPROP_FIELD("bKontrastCursor", Kind::Byte, bKontrastCursor),
    PELLIX_TEXTPROP_FIELD("bDelayedBeep", Kind::Byte, bDelayedBeep),
    PELLIX_TEXTPROP_FIELD("bTTSData", Kind::Byte, bTTSData),
    PELLIX_TEXTPROP_FIELD("nJumpMode", Kind::Int, nJumpMode),
    PELLIX_TEXTPROP_FIELD("nRecogniserMode", Kind::Color, nRecogniserMode),
    PELLIX_TEXTPROP_FIELD("bEnableKeyBoard", Kind::Int, bEnableKeyBoard),
    PELLIX_TEXTPROP_FIELD("bEnableTimer", Kind::Int, bEnableTimer),
    PELLIX_TEXTPROP_FIELD("nHotSpot", Kind::Int, nHotSpot),
    PELLIX_TEXTPROP_FIELD("m_Name", Kind::Text, m_Name),
    PELLIX_TEXTPROP_FIELD("m_Abstract", Kind::Text, m_Abstract),
    PELLIX_TEXTPROP_FIELD("m_Discription", Kind::Text, m_Discription),
    PELLIX_TEXTPROP_FIELD("m_HausaufgabeID", Kind::Guid, m_HausaufgabeID),
    Field{"m_Filename", Kind::Text, [](CTextProp& p) -> void* { return static_cast<CString*>(&p.m_Filename); }},
    PELLIX_TEXTPROP_FIELD("m_LoadSwissMode", Kind::Int, m_LoadSwissMode),
    PELLIX_TEXTPROP_FIELD("m_nTTSMode", Kind::Int, m_nTTSMode),
    PELLIX_TEXTPROP_FIELD("m_nTTSSylabMode", Kind::Int, m_nTTSSylabMode),
    PELLIX_TEXTPROP_FIELD("m_nSpeed", Kind::Int, m_nSpeed),
    PELLIX_TEXTPROP_FIELD("m_strVoice", Kind::Text, m_strVoice),
    PELLIX_TEXTPROP_FIELD("m_nVolume", Kind::Int, m_nVolume),
    PELLIX_TEXTPROP_FIELD("bShowSatzzeichen", Kind::Byte, bShowSatzzeichen),
    PELLIX_TEXTPROP_FIELD("m_bUseSecondLoopForPresegments", Kind::Int, m_bUseSecondLoopForPresegments),
};

#undef PELLIX_TEXTPROP_FIELD

// The difficulty is split across these two keys: for an nSchwierigkeit of 37, the tens key holds
// 30 and the units key holds 7.
constexpr char kKeyTens[] = "n_Schwierigkeit";
constexpr char kKeyUnits[] = "schwierigkeitSub";

CString OpenTag(const char* key)
{
    return CString("<") + key + ">";
}

// Unsigned decimal as written by SetToXML; the int parser of the tag data would saturate.
UINT ParseUnsigned(const CString& text)
{
    // Leading blanks and tabs are skipped; a leading minus is handed to AtoI and its result is
    // taken as unsigned.
    std::string_view digits = text.View();
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
        digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-')
        return static_cast<UINT>(pellix::core::AtoI(digits));
    UINT value = 0;
    // from_chars stops at the first non-digit and leaves value at 0 when there are no digits or
    // the number overflows: "4294967295" gives 4294967295, "4294967296" gives 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

} // namespace

tagTextPropStruct CTextProp::DefaultStruct()
{
    tagTextPropStruct s;
    // Every byte is zeroed first, padding included, so the byte-wise comparison in operator== and
    // the raw record write see defined bytes.
    std::memset(&s, 0, sizeof s);
    s.nSchwierigkeit = 1;
    for (int i = 0; i < 3; ++i) {
        s.bCursorActive[i] = 1;
        s.nHintergrundfarbe[i] = 0x00FFFFFF;
        s.nTextFarbe[i] = 0;
    }
    s.nCursorHoch[0] = 100;
    s.nCursorHoch[1] = 50;
    s.nCursorHoch[2] = 20;
    s.nCursorBreit[0] = 100;
    s.nCursorBreit[1] = 50;
    s.nCursorBreit[2] = 20;
    s.nHintergrundfarbeLesefenster = 0x00FFFFFF;
    s.nTextFarbeLesefenster = 0;
    s.nTextdarstellung = 0;
    s.nFontPoints = 200;
    s.nPhonemTimeoutFactor = 1.0;
    s.nWortTimeOutFactor = 1.0;
    s.bKontrast = 100;
    s.bType = 255;
    s.nJumpMode = 0;
    s.nRecogniserMode = 1;
    s.bEnableKeyBoard = 1;
    s.bEnableTimer = 1;
    s.nHotSpot = 0;
    s.m_bUseSecondLoopForPresegments = 1;
    return s;
}

CTextProp::CTextProp()
    : tagTextPropStruct(DefaultStruct())
    , m_Filename("noname.prp")
{
}

CTextProp::CTextProp(const tagTextPropStruct& record)
    : tagTextPropStruct(record)
    , m_Filename("noname.prp")
{
    // The record is taken as given except for this flag, which this constructor always turns on.
    m_bUseSecondLoopForPresegments = 1;
}

CTextProp::CTextProp(const CTextProp& other)
    : CObject()
    , tagTextPropStruct(DefaultStruct())
    , CAbstractFileSerialization()
    , m_Filename("noname.prp")
{
    // Starts from the defaults and then copies every member that operator= handles.
    operator=(other);
}

CTextProp::~CTextProp() = default;

CTextProp& CTextProp::operator=(const CTextProp& other)
{
    if (this == &other)
        return *this;
    // The whole record is copied as one struct, so the block flags and the presegment flag come
    // with it.
    GetStruct() = other.GetStruct();
    m_Name = other.m_Name;
    m_Abstract = other.m_Abstract;
    m_Discription = other.m_Discription;
    m_HausaufgabeID = other.m_HausaufgabeID;
    m_Filename = other.m_Filename;
    m_LoadSwissMode = other.m_LoadSwissMode;
    m_nTTSMode = other.m_nTTSMode;
    m_nTTSSylabMode = other.m_nTTSSylabMode;
    m_nSpeed = other.m_nSpeed;
    m_strVoice = other.m_strVoice;
    m_nVolume = other.m_nVolume;
    // nExtraData is copied whatever bExtraData says.
    for (int i = 0; i < 4; ++i)
        nExtraData[i] = other.nExtraData[i];
    m_nPhonemTimeoutBasis = other.m_nPhonemTimeoutBasis;
    m_bEinstellungenGesperrt = other.m_bEinstellungenGesperrt;
    m_crPrint1 = other.m_crPrint1;
    m_crPrint2 = other.m_crPrint2;
    // One loop covers the three lists through matching pointer pairs: each target is emptied and
    // then refilled in the source's order.
    CStringList* const mine[] = {&m_KontrastListe, &m_GeschwindigkeitListe, &m_VerzoegerungListe};
    const CStringList* const theirs[] = {&other.m_KontrastListe, &other.m_GeschwindigkeitListe,
                                         &other.m_VerzoegerungListe};
    for (int l = 0; l < 3; ++l) {
        mine[l]->RemoveAll();
        for (POSITION pos = theirs[l]->GetHeadPosition(); pos;)
            mine[l]->AddTail(theirs[l]->GetNext(pos));
    }
    return *this;
}

int CTextProp::operator==(const CTextProp& other) const
{
    // The record is compared byte for byte, padding included, which is why DefaultStruct and
    // loading zero it first. The three lists and the print colours are not part of the comparison.
    if (std::memcmp(&GetStruct(), &other.GetStruct(), kRecordSize) != 0)
        return 0;
    return m_Name == other.m_Name && m_Abstract == other.m_Abstract && m_Discription == other.m_Discription
        && IsEqualGUID(m_HausaufgabeID, other.m_HausaufgabeID) && m_Filename == other.m_Filename
        && m_LoadSwissMode == other.m_LoadSwissMode && m_nTTSMode == other.m_nTTSMode
        && m_nTTSSylabMode == other.m_nTTSSylabMode && m_nSpeed == other.m_nSpeed
        && m_strVoice == other.m_strVoice && m_nVolume == other.m_nVolume
        && std::memcmp(nExtraData, other.nExtraData, sizeof nExtraData) == 0
        && m_bUseSecondLoopForPresegments == other.m_bUseSecondLoopForPresegments
        && m_nPhonemTimeoutBasis == other.m_nPhonemTimeoutBasis
        && m_bEinstellungenGesperrt == other.m_bEinstellungenGesperrt;
}

void CTextProp::Serialize(CArchive& ar)
{
    tagTextPropStruct& record = GetStruct();
    if (ar.IsStoring()) {
        // Order: version text, record length, raw record, three strings, then the blocks that
        // bIsHausaufgabe, bTTSData and bExtraData switch on. Reading must follow the same order.
        ar << VersionText();
        ar << kRecordSize;
        ar.Write(&record, kRecordSize);
        ar << m_Name << m_Abstract << m_Discription;
        // The flags sit inside the record written just above, so the reader learns from that
        // record which blocks follow.
        if (bIsHausaufgabe)
            m_HausaufgabeID.Serialize(ar);
        if (bTTSData)
            ar << m_nTTSMode << m_nTTSSylabMode << m_nSpeed;
        if (bExtraData)
            ar << nExtraData[0] << nExtraData[1] << nExtraData[2] << nExtraData[3];
        return;
    }

    // Zeroed first, so a shorter record from the file leaves its missing tail at 0.
    std::memset(&record, 0, kRecordSize);
    CString version;
    ar >> version;
    // Any other version text stops loading with a CCoreException carrying the bad-format message,
    // thrown as a heap pointer.
    if (version != VersionText())
        throw new CCoreException(CStringEx(kIdBadFormat));
    DWORD length = 0;
    ar >> length;
    // A longer record (a later edition) gives its first 128 bytes; the rest is skipped.
    ar.EnsureRead(&record, length < kRecordSize ? length : kRecordSize);
    // Example: with a length of kRecordSize + 300, the record is filled and 300 bytes are then
    // skipped in chunks of 256 and 44.
    for (DWORD rest = length > kRecordSize ? length - kRecordSize : 0; rest > 0;) {
        BYTE skip[256];
        const UINT chunk = rest < sizeof skip ? rest : sizeof skip;
        ar.EnsureRead(skip, chunk);
        rest -= chunk;
    }
    ar >> m_Name >> m_Abstract >> m_Discription;
    // Blocks missing from the file reset their members. m_strVoice, m_nVolume, m_LoadSwissMode and
    // the lists are not in this form and keep their current values.
    if (bIsHausaufgabe)
        m_HausaufgabeID.Serialize(ar);
    else
        m_HausaufgabeID = CGUID();
    if (bTTSData)
        ar >> m_nTTSMode >> m_nTTSSylabMode >> m_nSpeed;
    else
        m_nTTSMode = m_nTTSSylabMode = m_nSpeed = 0;
    if (bExtraData)
        ar >> nExtraData[0] >> nExtraData[1] >> nExtraData[2] >> nExtraData[3];
    else
        nExtraData[0] = nExtraData[1] = nExtraData[2] = nExtraData[3] = 0;
}

namespace {

constexpr UINT kIdFilter = 27013;
constexpr DWORD kOpenFlags = 0x00A81006; // overwrite prompt, no read-only box, file must exist, ...
constexpr DWORD kSaveFlags = 0x00A80806; // ... path must exist instead of file must exist

// The file dialog of the window layer; without that layer a request to ask is a cancel.
bool AskForFile(bool open, CFileName& path)
{
#if defined(PELLIX_HAVE_PLATFORM_UI)
    // path is replaced only on OK; a cancel leaves it as it was.
    CFileDialog dialog(open, "prp", path, open ? kOpenFlags : kSaveFlags, CStringEx(kIdFilter));
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
#else
    (void)open;
    (void)path;
    return false;
#endif
}

} // namespace

int CTextProp::SelectAndLoad(int ask)
{
    // With ask 0, m_Filename is loaded as it stands; without the window layer, asking returns 0
    // and nothing is loaded.
    if (ask && !AskForFile(true, m_Filename))
        return 0;
    // On failure the file layer's last error text is shown in an error box and 0 is returned.
    if (!OnOpenDocument(m_Filename, FALSE)) {
        pellix::GetMessageSink().MessageBox(nullptr, GetLastErrorText(), CString(), MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CTextProp::SelectAndSave(int ask)
{
    if (ask) {
        if (!AskForFile(false, m_Filename))
            return 0;
        // A save under a newly chosen file also renames the settings after that file's title.
        m_Name = m_Filename.GetFileTitle();
    }
    if (!OnSaveDocument(m_Filename, FALSE)) {
        pellix::GetMessageSink().MessageBox(nullptr, GetLastErrorText(), CString(), MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CTextProp::SetToFrame(CBoxtreeFrame& frame) const
{
    // The frame is cleared first, so writing into a used frame does not repeat keys.
    frame.RemoveAll();
    frame.m_strType = "TextProp";
    frame.m_dwVersion = 1;
    frame.AddData(static_cast<UINT>(nSchwierigkeit - nSchwierigkeit % 10), kKeyTens);
    frame.AddData(static_cast<UINT>(nSchwierigkeit % 10), kKeyUnits);
    CTextProp& self = const_cast<CTextProp&>(*this); // the accessors only read here
    for (const Field& f : kFields) {
        void* v = f.at(self);
        switch (f.kind) {
        case Kind::Int: frame.AddData(*static_cast<int*>(v), f.key); break;
        case Kind::UInt:
        case Kind::Color: frame.AddData(*static_cast<UINT*>(v), f.key); break;
        case Kind::Double: frame.AddData(*static_cast<double*>(v), f.key); break;
        case Kind::Byte: frame.AddData(*static_cast<BYTE*>(v), f.key); break;
        case Kind::Text: frame.AddData(*static_cast<CString*>(v), f.key); break;
        case Kind::Guid: frame.AddData(static_cast<const GUID&>(*static_cast<CGUID*>(v)), f.key); break;
        }
    }
    return 1;
}

int CTextProp::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "TextProp")
        return 0;
    // Cleared first, so a frame written without this key reads it as 0 rather than the
    // constructor's 1.
    m_bUseSecondLoopForPresegments = 0;
    UINT units = 0;
    // The tens value goes straight into nSchwierigkeit, and the units are added after the table
    // loop: 30 and 7 give 37.
    frame.GetData(nSchwierigkeit, kKeyTens);
    frame.GetData(units, kKeyUnits);
    for (const Field& f : kFields) {
        void* v = f.at(*this);
        switch (f.kind) {
        case Kind::Int: frame.GetData(*static_cast<int*>(v), f.key); break;
        case Kind::UInt:
        case Kind::Color: frame.GetData(*static_cast<UINT*>(v), f.key); break;
        case Kind::Double: frame.GetData(*static_cast<double*>(v), f.key); break;
        case Kind::Byte: frame.GetData(*static_cast<BYTE*>(v), f.key); break;
        case Kind::Text: frame.GetData(*static_cast<CString*>(v), f.key); break;
        case Kind::Guid: frame.GetData(static_cast<GUID&>(*static_cast<CGUID*>(v)), f.key); break;
        }
    }
    nSchwierigkeit += units;
    return 1;
}

int CTextProp::SetToXML(CStringEx& text) const
{
    text += "<TextProp>";
    // The tens value is written as plain decimal text and read back by ParseUnsigned, not by the
    // int tag parser.
    text.AddTagData(CString(std::to_string(nSchwierigkeit - nSchwierigkeit % 10)), OpenTag(kKeyTens), CString());
    text.AddTagData(static_cast<int>(nSchwierigkeit % 10), OpenTag(kKeyUnits), CString());
    CTextProp& self = const_cast<CTextProp&>(*this); // the accessors only read here
    for (const Field& f : kFields) {
        void* v = f.at(self);
        const CString tag = OpenTag(f.key);
        switch (f.kind) {
        case Kind::Int: text.AddTagData(*static_cast<int*>(v), tag, CString()); break;
        case Kind::UInt:
        case Kind::Color:
            text.AddTagData(CString(std::to_string(*static_cast<UINT*>(v))), tag, CString());
            break;
        // Example: a factor of 1.5 is written as 1 and reads back as 1.0.
        case Kind::Double:
            // Whole numbers only, as the tag writer has no decimal form.
            text.AddTagData(static_cast<int>(*static_cast<double*>(v)), tag, CString());
            break;
        case Kind::Byte: text.AddTagData(static_cast<int>(*static_cast<BYTE*>(v)), tag, CString()); break;
        case Kind::Text: text.AddTagData(*static_cast<CString*>(v), tag, CString()); break;
        case Kind::Guid:
            // The GUID is written as text and read back through the CGUID string constructor.
            text.AddTagData(static_cast<CGUID*>(v)->ConvertIDToString(), tag, CString());
            break;
        }
    }
    text += "</TextProp>";
    return 1;
}

int CTextProp::GetFromXML(CStringEx& text)
{
    // Only the text between the TextProp tags counts; an empty body returns 0 with no field
    // changed.
    const CStringEx body = text.GetTagData("<TextProp>", "</TextProp>");
    if (body.IsEmpty())
        return 0;
    m_bUseSecondLoopForPresegments = 0;
    nSchwierigkeit = ParseUnsigned(body.GetTagData(OpenTag(kKeyTens), CString()));
    int units = 0;
    body.GetTagDataEx(units, OpenTag(kKeyUnits), CString());
    for (const Field& f : kFields) {
        void* v = f.at(*this);
        const CString tag = OpenTag(f.key);
        switch (f.kind) {
        case Kind::Int: body.GetTagDataEx(*static_cast<int*>(v), tag, CString()); break;
        case Kind::UInt:
        // Unsigned and colour values go through ParseUnsigned, which matches the plain decimal
        // that SetToXML writes for them.
        case Kind::Color: *static_cast<UINT*>(v) = ParseUnsigned(body.GetTagData(tag, CString())); break;
        case Kind::Double: body.GetTagDataEx(*static_cast<double*>(v), tag, CString()); break;
        case Kind::Byte: body.GetTagDataEx(*static_cast<BYTE*>(v), tag, CString()); break;
        case Kind::Text: body.GetTagDataEx(*static_cast<CString*>(v), tag, CString()); break;
        case Kind::Guid: *static_cast<CGUID*>(v) = CGUID(CString(body.GetTagData(tag, CString()))); break;
        }
    }
    nSchwierigkeit += static_cast<UINT>(units);
    return 1;
}

CString CTextProp::GetTextDarstellungText() const
{
    // bType 0 to 7 picks one of the eight resources starting at kIdFirstType; any other value, the
    // default 255 among them, gives the error text.
    if (bType <= 7)
        return CStringEx(kIdFirstType + bType);
    return CStringEx(kIdError);
}

CString CTextProp::GetTextDarstellungDiskriptionText() const
{
    static const UINT ids[] = {27046, 27047, 27048, 27058, 27088};
    // nTextdarstellung 0 to 4 indexes ids; a negative or larger value gives the error text.
    if (nTextdarstellung >= 0 && nTextdarstellung < 5)
        return CStringEx(ids[nTextdarstellung]);
    return CStringEx(kIdError);
}
