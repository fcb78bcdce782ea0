#pragma once
// RTF in and out of a QTextDocument, without any widget: the subset the rich-edit control reads
// and writes. Qt reads and writes no RTF of its own.
//
// Read: \rtf1 \ansi \ansicpg1252, \'hh (Windows-1252), \uN with \ucN, the escapes \\ \{ \} \~,
// \tab \line \bullet \endash \emdash \lquote \rquote \ldblquote \rdblquote, groups restoring the
// character state, font and colour tables, \fs \cf \cb \highlight, \b \i \ul \ulnone \strike
// \protect with their 0 forms, \plain \par \pard \ql \qr \qc \qj \li \ri \fi, bullets from
// \pn...\pnlvlblt. Skipped: unknown {\*...} groups, \info, \stylesheet, headers and footers,
// \pict, \object, \fldinst (its \fldrslt shows), list and bullet texts and \binN data. Tables
// flatten: a cell ends with a tab, a row with a paragraph.
//
// Limits: input comes from files the user hands us. Nesting past kMaxDepth keeps the state of the
// deepest kept group; numbers are clamped to 32 bits; \binN skips at most what is left; tables
// hold at most kMaxTableEntries entries. Nothing is allocated from a number in the input.
//
// Plain text (Windows-1252): CR LF, a lone CR or a lone LF is one paragraph break.
//
// Write: the same subset; characters outside Windows-1252 go out as \uN followed by "?". Links
// are never written (they are made when a page is loaded).
#include <QTextCharFormat>

#include <string>
#include <string_view>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace pellix::ui::rtf {

inline constexpr int kMaxDepth = 256;
inline constexpr int kMaxTableEntries = 4096;

// Character properties the Qt formats do not carry themselves.
enum Property : int {
    kLink = QTextFormat::UserProperty + 0x5200, // bool: the run is a link
    kProtected,                                 // bool
    kPlainUnderline,                            // bool: the underline a link hides
    kPlainForeground,                           // QBrush or absent: the colour a link hides
    kLeftTwips,                                 // int, block: left indent as read
    kRightTwips,                                // int, block
    kFirstTwips,                                // int, block: first-line indent (may be negative)
};

// Twips per pixel at the 96 dpi Qt's document layout assumes.
inline constexpr double kTwipsPerPixel = 15.0;

// "{\rtf" at the start, ignoring case.
bool LooksLikeRtf(std::string_view bytes);

// Inserts at the cursor; the cursor ends after the inserted text. Returns the number of
// characters inserted (a paragraph break counts one).
int ReadRtf(std::string_view bytes, QTextCursor& cursor);
int ReadPlain(std::string_view cp1252, QTextCursor& cursor);

// [from, to) of the document (document positions; to -1: the end).
std::string WriteRtf(const QTextDocument& doc, int from = 0, int to = -1);
// Paragraph breaks as CR LF, text in Windows-1252 ('?' for what it cannot hold).
std::string WritePlain(const QTextDocument& doc, int from = 0, int to = -1);

// A paragraph's indents in twips (first: the first line's, against the left one). The twips read
// are kept beside the layout's pixels so they come back exactly; other paragraphs convert their
// pixels.
struct Indents {
    int left = 0;
    int right = 0;
    int first = 0;
};
Indents IndentsOf(const QTextBlockFormat& bf);
void SetIndents(QTextBlockFormat& bf, const Indents& twips);

// Bulleted paragraphs: a list of discs that adds no indent of its own.
bool IsBulleted(const QTextBlock& block);
QTextListFormat BulletListFormat();

// Links: shown underlined in the link colour, while the underline and colour the format held
// before stay what the queries read (LogicalFormat).
void SetLinked(QTextCharFormat& fmt, bool linked);
bool IsLinked(const QTextCharFormat& fmt);
// The format without the link's look (link flag kept).
QTextCharFormat LogicalFormat(const QTextCharFormat& fmt);
// Merges a logical change into a (possibly linked) run's format, keeping the link's look.
QTextCharFormat ApplyLogical(const QTextCharFormat& current, const QTextCharFormat& change);

} // namespace pellix::ui::rtf
