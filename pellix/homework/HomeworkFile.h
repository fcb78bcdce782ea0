#pragma once
// The homework file (".hal"): a tagged-tree document (CBoxtreeDoc) that the teachers' edition
// writes for one learner. This program reads it and writes back into it only the items named
// below; everything else it holds (items we do not know, the order of all elements, frame
// versions and type names, the checksums stored in nested frames) stays exactly as read, and a
// save recomputes the root's checksum alone. So a file that went through this program opens in
// the other edition as it came, plus our results.
//
// Root: the global items below and one frame per task (any other frame; its name is the task's).
// Task: "LeseEinstellungen" (a reading task) or "DiagEinstellung" (a word-list task; wins when
// both are there), each with an "...Aktuell" twin read in preference, "Sprache" (content language
// code; missing = German), the texts ("<code>.Lesetexte", or "Lesetexte" without "Sprache"), the
// word lists (the same with "Wortlisten") and "Daten", the results: one "frDatenLesen" frame per
// reading start, appended, several of the same name. Keys compare byte for byte.
//
// Missing items read as their defaults (flags 0, language German); nothing here throws or
// allocates from the file beyond what the tagged-tree reader already checked.
#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/WinTypes.h"

#include <string>

class CBoxtreeDoc;
class CBoxtreeFrame;
class CStatistik;
class CTextProp;

namespace pellix::homework {

// --- Root items
inline constexpr char kKeyVersionCorvane[] = "VERSION_CORVANE";  // text, by the other edition
inline constexpr char kKeyVersionPellix[] = "VERSION_PELLIX";    // text, ours
inline constexpr char kKeyLastEdit[] = "Letzte Bearbeitung";     // text, "%d.%m.%Y %H:%M"
inline constexpr char kKeyShowOnlyHomework[] = "GLOBAL_SHOW_ONLY_HA";
inline constexpr char kKeyLockContent[] = "GLOBAL_LOCK_CONTENT";
inline constexpr char kKeyLockSettings[] = "GLOBAL_LOCK_SETTINGS";
inline constexpr char kKeyAnswerMail[] = "AntwortMail";          // text
inline constexpr char kKeyPatientId[] = "PatientID";             // 16 raw bytes (GUID)
inline constexpr char kKeyFont[] = "Font";                       // 60 raw bytes (LOGFONTA)
inline constexpr char kKeyFontFile[] = "FontFile";               // raw bytes

// --- Task items
inline constexpr char kKeyReadingSettings[] = "LeseEinstellungen";
inline constexpr char kKeyReadingSettingsCurrent[] = "LeseEinstellungenAktuell";
inline constexpr char kKeyDiagSettings[] = "DiagEinstellung";
inline constexpr char kKeyDiagSettingsCurrent[] = "DiagEinstellungAktuell";
inline constexpr char kKeyLanguage[] = "Sprache";
inline constexpr char kKeyTexts[] = "Lesetexte";
inline constexpr char kKeyWordLists[] = "Wortlisten";
inline constexpr char kKeyResults[] = "Daten";
inline constexpr char kKeyReadingResult[] = "frDatenLesen";

// --- Inside "Lesetexte": one "BuchKomplett" frame per book, holding "Buch" (a CBook frame) and
// "Texte" (one reading-text frame per chapter, named by the text's GUID in registry form).
inline constexpr char kKeyBookComplete[] = "BuchKomplett";
inline constexpr char kKeyBook[] = "Buch";
inline constexpr char kKeyChapterTexts[] = "Texte";

inline constexpr char kExtension[] = ".hal";
// A file the old homework format left on its media.
inline constexpr char kLegacyMarkerFile[] = "patientident.id";

// --- Reading the root

// The int item key; 0 when it is missing or no int.
int GetGlobalFlag(CBoxtreeFrame& root, const char* key);
// TRUE and id when "PatientID" holds 16 bytes that are not all zero.
BOOL GetPatientId(CBoxtreeFrame& root, GUID& id);
// Results go into a task only for a homework that names its learner.
BOOL HasPatient(CBoxtreeFrame& root);
// The text item key; empty when missing.
CString GetText(CBoxtreeFrame& root, const char* key);
// The root's first frame named exactly name; else null. Items of that name are no tasks.
CBoxtreeFrame* GetTask(CBoxtreeFrame& root, const CString& name);

// --- Reading a task

enum class TaskKind { None, Reading, WordList };
TaskKind GetTaskKind(CBoxtreeFrame& task);
// Whether the task holds "Daten" (practised).
BOOL HasResults(CBoxtreeFrame& task);
// "LeseEinstellungenAktuell", else "LeseEinstellungen"; null when neither is a frame.
CBoxtreeFrame* GetReadingSettings(CBoxtreeFrame& task);
// "DiagEinstellungAktuell", else "DiagEinstellung"; null when neither is a frame.
CBoxtreeFrame* GetDiagSettings(CBoxtreeFrame& task);
// The text of "Sprache"; empty when missing (German).
CString GetLanguageCode(CBoxtreeFrame& task);
// The texts: "<Sprache>.Lesetexte" when "Sprache" is there, else "Lesetexte"; null when missing.
CBoxtreeFrame* GetTexts(CBoxtreeFrame& task);
// The word lists, looked up the same way with "Wortlisten".
CBoxtreeFrame* GetWordLists(CBoxtreeFrame& task);

// --- Writing results (in memory; SaveHomework stores them). A replaced element is deleted:
// a pointer kept to the old one is gone with it.

// The settings of the task's last reading: "LeseEinstellungenAktuell" written by
// CTextProp::SetToFrame, in the old one's place, or appended.
void SetCurrentReadingSettings(CBoxtreeFrame& task, const CTextProp& settings);
// The first frame "Daten", made empty (appended) when there is none; an item of that name
// (not ours) stays where it is.
CBoxtreeFrame& GetResults(CBoxtreeFrame& task);
// One reading start: stat written by CStatistik::SetToFrame, appended to "Daten" as
// "frDatenLesen".
void AddReadingResult(CBoxtreeFrame& task, CStatistik& stat);
// "%d.%m.%Y %H:%M" of the local time.
CString FormatLastEdit(const CTime& when);
// Root "Letzte Bearbeitung" := FormatLastEdit(when), in the old item's place, or appended. Here
// and in every lookup of the root's own items a task frame of the same name is never touched.
void StampLastEdit(CBoxtreeFrame& root, const CTime& when);
// Root "VERSION_PELLIX" := version, in the old item's place, or appended.
void StampVersion(CBoxtreeFrame& root, const CString& version);
// The program's product version with "," turned into ".".
CString ProgramVersion();
// The restore-defaults command: "LeseEinstellungenAktuell" and "DiagEinstellungAktuell" leave
// every task frame.
void RemoveCurrentSettings(CBoxtreeFrame& root);

// --- The file

enum class SaveResult {
    Saved,
    Gone,    // the file is not there any more (medium removed): nothing written; search again
    Failed,  // the write failed (the save said why); the file is as it was
    Changed, // the file is no longer the one the document was read from: nothing written
};
// Saves doc over the file at path, only when the file still exists: the root's checksum is
// computed anew and the progress bar shown; the tagged-tree save writes a temporary file and
// renames it into place. The panes save through CHomeworkCache::Save, which checks the stamp.
SaveResult SaveHomework(CBoxtreeDoc& doc, const CString& path);
// One version of the file as the disk shows it. A newer homework copied over the old one in
// place keeps the file (device, inode) and may keep its size and, set back by a copy tool or a
// hostile writer, its modification time; the status-change time moves with every write and
// cannot be set back. Times to the nanosecond: two versions within one second differ.
//
// FAT and exFAT, the file systems of sticks and cards, store no inode numbers: Linux numbers a
// file anew after a remount or once its inode left the cache, and a stick put back may come as
// another device. So the stamp taken at a read also holds a hash of the bytes read, which decides
// when only device or inode differ.
struct FileStamp {
    CTime created;
    ULONGLONG size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string bytesHash; // SHA-256 of the file's bytes (GetReadStamp); empty for a look alone
    bool operator==(const FileStamp& other) const = default;
};
// A look at the file: everything but the bytes' hash.
BOOL GetFileStamp(const CString& path, FileStamp& stamp);
// The stamp of a file about to be read, or just written: the look and the bytes' hash (empty
// when the bytes cannot be read).
BOOL GetReadStamp(const CString& path, FileStamp& stamp);
// A hash stands only for the bytes of the file its look describes, unchanged since: when the file
// no longer looks as the stamp says (replaced or written while it was hashed or read), the stamp
// keeps its look and loses its hash.
void ForgetHashUnlessUnchanged(const CString& path, FileStamp& stamp);
// The one rule for "this file is still the one we read": it is there and its look now is the look
// taken before it was read; when its device or inode number differ (a stick remounted), its size
// is the same and its bytes hash as they did.
bool IsFileAsRead(const CString& path, const FileStamp& read);
// The same with a look at the file taken just now.
bool IsFileAsRead(const CString& path, const FileStamp& read, const FileStamp& now);
// SaveHomework, only while IsFileAsRead(path, read): else Gone or Changed and nothing written.
// After the save read becomes the read stamp of the file written (empty when it cannot be taken,
// so that the next check fails rather than passes).
SaveResult SaveHomeworkAsRead(CBoxtreeDoc& doc, const CString& path, FileStamp& read);
// What the learner is told when a run's results cannot go into the homework (Gone, Changed),
// in the interface language.
CString ResultsNotSavedText();

} // namespace pellix::homework
