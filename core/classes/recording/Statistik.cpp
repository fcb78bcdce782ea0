/*
 * Keeps the statistics of one reading session: a table m_Data of counts per row kind and length
 * class, time sums per class, timestamps, ids, the text properties and the recorded wave. While
 * reading, AddEvent remembers each segment's event and, on STAT_EVENT_FINISHED, counts it in that
 * segment's length class; ComputeAverages then turns the time sums into mean durations.
 * GetSummayData answers summary figures from the wave's tags when there are any, else from the
 * table, and says whether each figure applies under the text properties. The state goes to and
 * from a named frame, and a shorter archive form that leaves out the table, the time sums and the
 * patient id.
 */
#include "core/classes/recording/Statistik.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/Book.h"
#include "core/classes/app/WinAppEx.h"
#include "platform/base/Archive.h"
#include "platform/base/FileSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// Schema 1 for the CObject serialization machinery.
IMPLEMENT_SERIAL(CStatistik, CObject, 1)

namespace {

// A number read from a file or frame as an int; NaN, infinities and values outside int give
// the neutral 0.
int CheckedInt(double v)
{
    // Each bound lies one past an int limit, so every value that truncates into int passes;
    // -2147483648.5, for example, truncates to INT_MIN. NaN fails both comparisons and gives 0.
    if (!(v > static_cast<double>(std::numeric_limits<int>::min()) - 1.0
          && v < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
        return 0;
    return static_cast<int>(v);
}

// The same for a table cell: NaN, infinities and values outside float give 0.
float CheckedFloat(double v)
{
    // NaN makes the comparison false and so gives 0, like the infinities; values in range are
    // rounded to the nearest float.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
        return 0.0f;
    return static_cast<float>(v);
}

// The name of the mounted volume that holds path: the folder it is mounted on (removable
// media appear as /media/<user>/<label>); empty for the root volume.
CString VolumeLabelOf(const std::string& nativePath)
{
    // Walks up while the parent lies on the same device, so the highest such folder is the mount
    // point. For /media/u/STICK/texts/a.txt on a volume mounted at /media/u/STICK the result is
    // "STICK". A path that cannot be stat'ed gives empty.
    struct stat st {};
    std::string current = nativePath;
    if (::stat(current.c_str(), &st) != 0)
        return CString();
    const dev_t device = st.st_dev;
    std::string mount = current;
    while (true) {
        const size_t slash = current.find_last_of('/');
        if (slash == std::string::npos)
            break;
        // A top-level entry such as /data has the root as its parent.
        std::string parent = slash == 0 ? std::string("/") : current.substr(0, slash);
        struct stat up {};
        if (::stat(parent.c_str(), &up) != 0 || up.st_dev != device)
            break;
        mount = parent;
        if (parent == "/")
            break;
        current = parent;
    }
    // Reaching / means the file lies on the root volume, which has no label here.
    if (mount == "/")
        return CString();
    const size_t slash = mount.find_last_of('/');
    // Only the last component of the mount point is taken, converted from the native path form.
    return CString(pellix::FromNativePath(mount.substr(slash + 1)));
}

} // namespace

CStatistik::CStatistik() = default;

// Default-constructs the bases, then takes the fields that operator= copies.
CStatistik::CStatistik(const CStatistik& other) : CObject(), CAbstractFileSerialization()
{
    operator=(other);
}

CStatistik::~CStatistik()
{
    CloseFile();
}

CStatistik& CStatistik::operator=(const CStatistik& other)
{
    if (this == &other)
        return *this;
    CloseFile();
    // The table and time sums are copied bytewise, and the other fields one by one. m_bWrongMark,
    // m_strAppName and m_strAppVersion are not among them and keep the target's values.
    std::memcpy(m_Data, other.m_Data, sizeof(m_Data));
    m_nWord = other.m_nWord;
    m_ZeitStart = other.m_ZeitStart;
    m_ZeitStop = other.m_ZeitStop;
    m_PatientID = other.m_PatientID;
    std::memcpy(m_dTimeSum, other.m_dTimeSum, sizeof(m_dTimeSum));
    m_TextProp = other.m_TextProp;
    m_Filename = other.m_Filename;
    m_DisketteName = other.m_DisketteName;
    m_PropertyOrginalName = other.m_PropertyOrginalName;
    m_DisketteErstellungsdatum = other.m_DisketteErstellungsdatum;
    m_numberOfEntrys = other.m_numberOfEntrys;
    index = other.index;
    lastEvetType = other.lastEvetType;
    m_MessungID = other.m_MessungID;
    m_TotalNumberOfTextSegments = other.m_TotalNumberOfTextSegments;
    m_PropertyAbstract = other.m_PropertyAbstract;
    m_TextName = other.m_TextName;
    m_CDName = other.m_CDName;
    m_TextID = other.m_TextID;
    m_BookID = other.m_BookID;
    m_HausaufgabeID = other.m_HausaufgabeID;
    m_GelesenBisWort = other.m_GelesenBisWort;
    m_Wave = other.m_Wave;
    m_strFontname = other.m_strFontname;
    m_dAudioNormalizeFactor = other.m_dAudioNormalizeFactor;
    return *this;
}

// The class is the character count, and any segment of kClasses characters or more lands in class
// 0, together with the empty segment.
int CStatistik::LengthClass(const CString& segment)
{
    const int length = segment.GetLength();
    return length > kClasses - 1 ? 0 : length;
}

// Works in two phases. Any kind other than FINISHED and WRONG_MARK starts a segment: its length
// goes to index, its kind to lastEvetType, and the wrong mark is cleared. WRONG_MARK marks that
// segment, and FINISHED counts it under STAT_ALL and the row of the remembered kind.
void CStatistik::AddEvent(int kind, const CString& segment, float duration)
{
    if (kind == STAT_EVENT_FINISHED) {
        // A remembered kind of -2 makes FINISHED count nothing.
        if (lastEvetType == -2)
            return;
        // The same folding as LengthClass, applied to the stored length, which also covers a
        // negative index taken from a frame.
        const int c = index > kClasses - 1 || index < 0 ? 0 : index;
        m_Data[STAT_ALL][c] += 1;
        switch (lastEvetType) {
        case STAT_EVENT_RECOGNISED_RIGHT:
            // Recognised segments add their duration to their kind's time sum (0 right, 1 wrong)
            // and count as recognised. Timer and key segments only count, and also count as wrong
            // when marked.
            m_dTimeSum[0][c] += duration;
            m_Data[STAT_RIGHT][c] += 1;
            m_Data[STAT_RECOGNISED][c] += 1;
            break;
        case STAT_EVENT_RECOGNISED_WRONG:
            m_dTimeSum[1][c] += duration;
            m_Data[STAT_WRONG][c] += 1;
            m_Data[STAT_RECOGNISED][c] += 1;
            break;
        case STAT_EVENT_TIMER:
            if (m_bWrongMark)
                m_Data[STAT_WRONG][c] += 1;
            m_Data[STAT_TIMER][c] += 1;
            break;
        case STAT_EVENT_KEY:
            if (m_bWrongMark)
                m_Data[STAT_WRONG][c] += 1;
            m_Data[STAT_KEY][c] += 1;
            break;
        default:
            break;
        }
        return;
    }
    if (kind == STAT_EVENT_WRONG_MARK) {
        m_bWrongMark = 1;
        return;
    }
    m_bWrongMark = 0;
    index = segment.GetLength();
    lastEvetType = kind;
}

void CStatistik::AddSegmentWrong(const CString& segment)
{
    // Adds to the wrong row without touching STAT_ALL.
    m_Data[STAT_WRONG][LengthClass(segment)] += 1;
}

void CStatistik::RemoveSegmentWrong(const CString& segment)
{
    float& cell = m_Data[STAT_WRONG][LengthClass(segment)];
    // Never lowers a cell that is at 0.
    if (cell != 0.0f)
        cell -= 1;
}

// Clears only the wrong row; the other rows and the time sums stay.
void CStatistik::ResetSegmentWortStatistik()
{
    for (float& cell : m_Data[STAT_WRONG])
        cell = 0;
}

// 0 stamps the start and 1 the stop; other values do nothing.
void CStatistik::SetTimestamp(int which)
{
    if (which == 0)
        m_ZeitStart = COleDateTime::GetCurrentTime();
    else if (which == 1)
        m_ZeitStop = COleDateTime::GetCurrentTime();
}

// The text name is the file name without its last extension, so "a.b.txt" gives "a.b" and a name
// without a dot gives empty. The CD name is the label of the file's volume, cut to 48 characters.
// A full path that does not fit MAX_PATH leaves both names as they were, while the ids and the
// segment count are always set.
void CStatistik::SetLeseText(const CString& path, const CGUID& text, const CGUID& book, DWORD segments)
{
    char full[MAX_PATH] = {};
    char* filePart = nullptr;
    const DWORD n = GetFullPathName(path, MAX_PATH, full, &filePart);
    if (n > 0 && n < MAX_PATH) {
        const CFileName name(full);
        const CString file = name.GetFileName();
        const int dot = file.ReverseFind('.');
        m_TextName = dot < 0 ? CString() : file.Left(dot);
        m_CDName = VolumeLabelOf(pellix::ToNativePath(full)).Left(48);
    }
    m_TextID = text;
    m_BookID = book;
    m_TotalNumberOfTextSegments = segments;
}

// A null book leaves the text name, CD name and book id as they were.
void CStatistik::SetLeseText(CBook* book, const CGUID& text, DWORD segments)
{
    if (book) {
        m_TextName = book->m_Titel;
        m_CDName = book->m_CdTitle;
        m_BookID = book->m_ID;
    }
    m_TextID = text;
    m_TotalNumberOfTextSegments = segments;
}

void CStatistik::SetTextProperties(CTextProp& properties, int words)
{
    m_TextProp = properties.GetStruct();
    m_nWord = words;
    m_PropertyOrginalName = properties.m_Name;
    m_PropertyAbstract = properties.m_Abstract;
    m_HausaufgabeID = properties.m_HausaufgabeID;
}

void CStatistik::SetAppData()
{
    // Without an application object the app name and version keep their values.
    if (CWinAppEx* app = AfxGetAppEx()) {
        m_strAppVersion = app->GetVersion(nullptr);
        m_strAppName = app->GetAppName();
    }
}

void CStatistik::UpdateGelesenesWort(DWORD word)
{
    // The all-ones value is stored as 0.
    m_GelesenBisWort = word == 0xFFFFFFFFu ? 0 : word;
}

void CStatistik::CoCreateMessungID()
{
    m_MessungID.CoCreateGuid();
}

// A row or class out of range gives 0 instead of reading outside the table.
float CStatistik::GetEventValue(int row, int lengthClass) const
{
    if (row < 0 || row >= kRows || lengthClass < 0 || lengthClass >= kClasses)
        return 0.0f;
    return m_Data[row][lengthClass];
}

double CStatistik::GetTimeSum(int kind, int lengthClass) const
{
    if (kind < 0 || kind > 1 || lengthClass < 0 || lengthClass >= kClasses)
        return 0.0;
    return m_dTimeSum[kind][lengthClass];
}

// Counts runs of tags with the same word number, so consecutive tags on one word count once and a
// word revisited later counts again: words 3, 3, 4, 3 give 3.
int CStatistik::GetNWordsRead() const
{
    int count = 0;
    bool first = true;
    UINT previous = 0;
    for (POSITION p = m_Wave.GetTagHeadPosition(); p;) {
        const CWaveTag* tag = m_Wave.GetNextTag(p);
        if (first || tag->m_nWord != previous)
            ++count;
        first = false;
        previous = tag->m_nWord;
    }
    return count;
}

// The STAT_ALL sum over all classes divided by the segment total. It gives 0 when either the total
// or the word count is 0, and 45 finished of 40 segments gives 1.0.
double CStatistik::GetTextAnteilGelesen() const
{
    if (m_TotalNumberOfTextSegments == 0 || m_nWord == 0)
        return 0.0;
    double finished = 0.0;
    for (float cell : m_Data[STAT_ALL])
        finished += cell;
    // Segments read twice (after a jump back) do not make more than the whole text.
    return std::min(1.0, finished / m_TotalNumberOfTextSegments);
}

// Per class, the right count is STAT_RIGHT and the wrong count is recognised minus right. With 4
// recognised, 3 right and time sums 6.0 and 2.5, the averages are 2.0 and 2.5. A kind with no
// segments keeps its previous average.
void CStatistik::ComputeAverages()
{
    for (int c = 0; c < kClasses; ++c) {
        if (CheckedInt(m_Data[STAT_RECOGNISED][c]) == 0)
            continue;
        // Each kind's time sum divides by the number of segments of that kind.
        const float right = m_Data[STAT_RIGHT][c];
        const float wrong = m_Data[STAT_RECOGNISED][c] - right;
        if (right > 0)
            m_Data[STAT_AVG_RIGHT][c] = static_cast<float>(m_dTimeSum[0][c] / right);
        if (wrong > 0)
            m_Data[STAT_AVG_WRONG][c] = static_cast<float>(m_dTimeSum[1][c] / wrong);
    }
}

int CStatistik::GetSummayData(STATSTIC_DATA_ITEM_TYPE type, double& out) const
{
    // Returns 1 when out holds a figure that applies and 0 otherwise; out can be written even when
    // 0 is returned.
    const bool recogniser = m_TextProp.nRecogniserMode == 1;
    // With tags, wrong and right are percentages of new words, all is the count of words in order,
    // and the wrong count is the number of wrong marks. For example, 20 new words with 5 wrong
    // give 25 and 75.
    if (m_Wave.GetNumberOfTags() > 0) {
        _STAT_DETAIL_DATA d{};
        m_Wave.GetStatDetailData(d);
        switch (type) {
        case STAT_WRONG:
            if (d.nNewWords == 0)
                return 0;
            out = static_cast<double>(d.nWrongWords) / d.nNewWords * 100.0;
            return 1;
        case STAT_RIGHT:
            if (d.nNewWords == 0)
                return 0;
            out = static_cast<double>(d.nNewWords - d.nWrongWords) / d.nNewWords * 100.0;
            return recogniser ? 1 : 0;
        case STAT_ALL:
            out = d.nInOrder;
            return 1;
        case STAT_WRONG_COUNT:
            out = d.nWrongMarks;
            return 1;
        default:
            return 0;
        }
    }

    auto sum = [this](int row) {
        double s = 0.0;
        for (float cell : m_Data[row])
            s += cell;
        return s;
    };
    bool valid = false;
    switch (type) {
    case STAT_TIMER:
    case STAT_KEY:
    case STAT_WRONG:
    case STAT_RIGHT: {
        const double all = sum(STAT_ALL);
        if (all == 0.0)
            return 0;
        // A row as a percentage of all finished segments: 3 timer segments out of 10 give 30.
        out = sum(type) / all * 100.0;
        valid = true;
        break;
    }
    case STAT_AVG_RIGHT:
    case STAT_AVG_WRONG: {
        // Weighted by the segments of that kind, so the result is the kind's mean duration.
        double weighted = 0.0, weights = 0.0;
        for (int c = 0; c < kClasses; ++c) {
            const double right = m_Data[STAT_RIGHT][c];
            const double weight = type == STAT_AVG_RIGHT ? right : m_Data[STAT_RECOGNISED][c] - right;
            weighted += weight * m_Data[type][c];
            weights += weight;
        }
        if (weights == 0.0)
            return 0;
        // Averages 2.0 over 3 right segments and 4.0 over 1 give (6 + 4) / 4 = 2.5.
        out = weighted / weights;
        valid = true;
        break;
    }
    case STAT_ALL:
        out = sum(STAT_ALL);
        return 1;
    case STAT_RECOGNISED:
        out = sum(STAT_RECOGNISED);
        valid = true;
        break;
    case STAT_WRONG_COUNT:
        out = sum(STAT_WRONG);
        return 1;
    default:
        return 0;
    }
    if (!valid)
        return 0;
    // Timer figures need the timer enabled and a nonzero timeout factor for the jump mode: the
    // word factor in mode 0, the phoneme factor in mode 1, otherwise the word factor unless it is
    // 0. Key figures need the keyboard, and right, averages and recognised need recogniser mode 1.
    switch (type) {
    case STAT_TIMER: {
        if (!m_TextProp.bEnableTimer)
            return 0;
        const double factor = m_TextProp.nJumpMode == 0   ? m_TextProp.nWortTimeOutFactor
                              : m_TextProp.nJumpMode == 1 ? m_TextProp.nPhonemTimeoutFactor
                                                          : (m_TextProp.nWortTimeOutFactor != 0.0 ? m_TextProp.nWortTimeOutFactor
                                                                                                   : m_TextProp.nPhonemTimeoutFactor);
        return factor != 0.0 ? 1 : 0;
    }
    case STAT_KEY:
        return m_TextProp.bEnableKeyBoard ? 1 : 0;
    case STAT_RIGHT:
    case STAT_AVG_RIGHT:
    case STAT_AVG_WRONG:
    case STAT_RECOGNISED:
        return recogniser ? 1 : 0;
    default:
        return 1;
    }
}

CFileName CStatistik::GetAudioFile(CFileName folder) const
{
    // With an empty folder argument, the folder of m_Filename is used.
    CFileName base = folder.IsEmpty() ? (m_Filename.IsEmpty() ? CFileName() : m_Filename.GetPath()) : folder;
    // Without a folder there is nowhere sensible to look (never the current folder).
    if (base.IsEmpty())
        return CFileName();
    // Tries <folder>/<measurement id> with .mpg, then .wav, then .audio, and returns the first
    // that exists.
    const CFileName name = base ^ m_MessungID.ConvertIDToString();
    for (const char* extension : {".mpg", ".wav", ".audio"}) {
        CFileName candidate(CString(name) + extension);
        if (candidate.Exist())
            return candidate;
    }
    return CFileName();
}

int CStatistik::HasAudioData() const
{
    // 1 when the wave itself holds audio, 2 when only a file named after the measurement exists,
    // and 0 for neither.
    if (m_Wave.GetDuration() != 0)
        return 1;
    return GetAudioFile(CFileName()).IsEmpty() ? 0 : 2;
}

// --- Frame "Statistik"

int CStatistik::SetToFrame(CBoxtreeFrame& frame)
{
    // Averages are refreshed so the saved table holds current values, and the frame is cleared so
    // the fields don't pile up.
    ComputeAverages();
    frame.RemoveAll();
    frame.m_strType = "Statistik";
    frame.m_dwVersion = 1;
    frame.AddData(static_cast<double>(m_ZeitStart.m_dt), "m_ZeitStart");
    frame.AddData(static_cast<double>(m_ZeitStop.m_dt), "m_ZeitStop");
    frame.AddData(m_nWord, "m_nWord");
    CBoxtreeFrame data;
    // The table is written column-wise, one sub-frame per length class with kRows unnamed doubles
    // in row order; GetFromFrame reads it back the same way.
    for (int c = 0; c < kClasses; ++c) {
        CBoxtreeFrame column;
        for (int r = 0; r < kRows; ++r)
            column.AddData(static_cast<double>(m_Data[r][c]), CString());
        data.AddData(column, CString());
    }
    frame.AddData(data, "frData");
    frame.AddData(static_cast<const GUID&>(m_PatientID), "m_patientID");
    {
        CTextProp properties(m_TextProp);
        CBoxtreeFrame sub;
        properties.SetToFrame(sub);
        frame.AddData(sub, "frTextProp");
    }
    frame.AddData(static_cast<const CString&>(m_Filename), "m_Filename");
    frame.AddData(m_DisketteName, "m_DisketteName");
    frame.AddData(m_PropertyOrginalName, "m_PropertyOrginalName");
    frame.AddData(m_DisketteErstellungsdatum, "m_DisketteErstellungsdatum");
    frame.AddData(static_cast<unsigned long>(m_numberOfEntrys), "m_numberOfEntrys");
    frame.AddData(index, "index");
    frame.AddData(lastEvetType, "lastEvetType");
    frame.AddData(static_cast<const GUID&>(m_MessungID), "m_MessungID");
    frame.AddData(static_cast<unsigned long>(m_TotalNumberOfTextSegments), "m_TotalNumberOfTextSegments");
    frame.AddData(m_PropertyAbstract, "m_PropertyAbstract");
    frame.AddData(m_TextName, "m_TextName");
    frame.AddData(m_CDName, "m_CDName");
    frame.AddData(static_cast<const GUID&>(m_TextID), "m_TextID");
    frame.AddData(static_cast<const GUID&>(m_BookID), "m_BookID");
    frame.AddData(static_cast<const GUID&>(m_HausaufgabeID), "m_HausaufgabeID");
    frame.AddData(static_cast<unsigned long>(m_GelesenBisWort), "m_GelesenBisWort");
    {
        CBoxtreeFrame sub;
        m_Wave.SetToFrame(sub);
        frame.AddData(sub, "frWave");
    }
    frame.AddData(m_strFontname, "m_strFontname");
    frame.AddData(m_strAppName, "m_strAppName");
    frame.AddData(m_strAppVersion, "m_strAppVersion");
    return 1;
}

// Refuses a frame of any other type. Otherwise it returns 1, and fields read through a temporary
// are taken only when the frame holds them.
int CStatistik::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "Statistik")
        return 0;
    double start = m_ZeitStart.m_dt, stop = m_ZeitStop.m_dt;
    if (frame.GetData(start, "m_ZeitStart"))
        m_ZeitStart = COleDateTime(start);
    if (frame.GetData(stop, "m_ZeitStop"))
        m_ZeitStop = COleDateTime(stop);
    frame.GetData(m_nWord, "m_nWord");
    {
        CBoxtreeFrame data;
        if (frame.GetData(data, "frData")) {
            int c = 0;
            // Columns or rows beyond the table are ignored, an item that is not a column or a
            // double skips its slot, and each cell passes through CheckedFloat.
            for (POSITION p = data.GetHeadPosition(); p && c < kClasses; ++c) {
                auto* column = DYNAMIC_DOWNCAST(CBoxtreeFrame, data.GetNext(p));
                if (!column)
                    continue;
                int r = 0;
                for (POSITION q = column->GetHeadPosition(); q && r < kRows; ++r) {
                    if (auto* item = DYNAMIC_DOWNCAST(CBoxtreeDouble, column->GetNext(q)))
                        m_Data[r][c] = CheckedFloat(item->m_dValue);
                }
            }
        }
    }
    GUID guid{};
    if (frame.GetData(guid, "m_patientID"))
        static_cast<GUID&>(m_PatientID) = guid;
    {
        CBoxtreeFrame sub;
        if (frame.GetData(sub, "frTextProp")) {
            CTextProp properties;
            properties.GetFromFrame(sub);
            m_TextProp = properties.GetStruct();
        }
    }
    CString text;
    if (frame.GetData(text, "m_Filename"))
        m_Filename = text;
    frame.GetData(m_DisketteName, "m_DisketteName");
    frame.GetData(m_PropertyOrginalName, "m_PropertyOrginalName");
    frame.GetData(m_DisketteErstellungsdatum, "m_DisketteErstellungsdatum");
    unsigned long value = 0;
    if (frame.GetData(value, "m_numberOfEntrys"))
        m_numberOfEntrys = static_cast<DWORD>(value);
    frame.GetData(index, "index");
    frame.GetData(lastEvetType, "lastEvetType");
    if (frame.GetData(guid, "m_MessungID"))
        m_MessungID = guid;
    if (frame.GetData(value, "m_TotalNumberOfTextSegments"))
        m_TotalNumberOfTextSegments = static_cast<DWORD>(value);
    frame.GetData(m_PropertyAbstract, "m_PropertyAbstract");
    frame.GetData(m_TextName, "m_TextName");
    frame.GetData(m_CDName, "m_CDName");
    if (frame.GetData(guid, "m_TextID"))
        m_TextID = guid;
    if (frame.GetData(guid, "m_BookID"))
        m_BookID = guid;
    if (frame.GetData(guid, "m_HausaufgabeID"))
        m_HausaufgabeID = guid;
    if (frame.GetData(value, "m_GelesenBisWort"))
        m_GelesenBisWort = static_cast<DWORD>(value);
    {
        CBoxtreeFrame sub;
        if (frame.GetData(sub, "frWave"))
            m_Wave.GetFromFrame(sub);
    }
    frame.GetData(m_strFontname, "m_strFontname");
    frame.GetData(m_strAppName, "m_strAppName");
    frame.GetData(m_strAppVersion, "m_strAppVersion");
    return 1;
}

// --- Archive form

void CStatistik::Serialize(CArchive& ar)
{
    // Storing writes 1, the raw bytes of the text-properties struct, then the fields in a fixed
    // order; loading reads the same order, so the two branches must change together.
    if (ar.IsStoring()) {
        ar << 1;
        ar.Write(&m_TextProp, sizeof(m_TextProp));
        ar << m_PropertyOrginalName << m_PropertyAbstract << m_TextName << m_CDName;
        m_Wave.Serialize(ar);
        ar << m_strFontname << static_cast<const CString&>(m_Filename);
        m_TextID.Serialize(ar);
        m_BookID.Serialize(ar);
        ar << m_TotalNumberOfTextSegments;
        m_HausaufgabeID.Serialize(ar);
        m_MessungID.Serialize(ar);
        ar << m_GelesenBisWort << m_dAudioNormalizeFactor;
        ar << m_ZeitStart << m_ZeitStop;
        ar << m_strAppName << m_strAppVersion;
        return;
    }
    int version = 0;
    ar >> version;
    // Reads exactly the struct's size, matching the raw Write of the storing branch.
    ar.EnsureRead(&m_TextProp, sizeof(m_TextProp));
    ar >> m_PropertyOrginalName >> m_PropertyAbstract >> m_TextName >> m_CDName;
    // The wave's existing tags are removed first, so it holds only what the archive gives.
    m_Wave.RemoveAllTags();
    m_Wave.Serialize(ar);
    CString fileName;
    ar >> m_strFontname >> fileName;
    m_Filename = fileName;
    m_TextID.Serialize(ar);
    m_BookID.Serialize(ar);
    ar >> m_TotalNumberOfTextSegments;
    m_HausaufgabeID.Serialize(ar);
    m_MessungID.Serialize(ar);
    ar >> m_GelesenBisWort >> m_dAudioNormalizeFactor;
    ar >> m_ZeitStart >> m_ZeitStop;
    ar >> m_strAppName >> m_strAppVersion;
}
