// The RTF reader: a tokenizer over the bytes and a small state machine that inserts runs of
// text with their formats at a cursor. See Rtf.h for the subset and the limits.
#include "platform/ui/Rtf.h"

#include "platform/base/Codepage.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace pellix::ui::rtf {

// Lowers each of the first five bytes with Cp1252ToLower before comparing, so "{\RTF1" passes.
// Input shorter than five bytes fails at once, and nothing past the fifth byte is looked at.
bool LooksLikeRtf(std::string_view bytes)
{
    static constexpr std::string_view kHead = "{\\rtf";
    if (bytes.size() < kHead.size())
        return false;
    for (size_t i = 0; i < kHead.size(); ++i)
        if (Cp1252ToLower(bytes[i]) != kHead[i])
            return false;
    return true;
}

namespace {

// Control characters carry nothing but the tab; the document's own markers (frames, objects) may
// not come from a file.
bool Showable(char16_t c)
{
    // CR and LF fail this test too, so paragraph breaks can only come from Paragraph or
    // insertBlock and never as text.
    return (c >= 0x20 || c == u'\t') && c != 0xFDD0 && c != 0xFDD1 && c != 0xFFFC && c != 0xFFFE && c != 0xFFFF;
}

// The destination belongs to the group: Push saves it with the rest of GroupState and Pop restores
// it, so a skipped group stops skipping at its closing brace.
enum class Dest {
    Text,      // shown
    Skip,      // read over
    FontTable, // {\fonttbl ...}
    ColorTable,
    Numbering, // {\pn ...}: its switches count, its texts do not show
};

// Emit compares whole CharStates to decide where one run ends. The defaults are what \plain
// restores, and halfPoints 24 is a 12-point font.
struct CharState {
    bool bold = false, italic = false, underline = false, strike = false, prot = false;
    int font = -1; // -1: the default font
    int halfPoints = 24;
    int fore = 0, back = 0; // colour table indices, 0 = automatic
    bool operator==(const CharState&) const = default;
};

// Indents are kept in twips as read. Align indexes the kAlign table in FinishParagraph, so it must
// stay within 0..3.
struct ParaState {
    int align = 0; // 0 left, 1 right, 2 centre, 3 justify
    int li = 0, ri = 0, fi = 0;
    bool bullet = false;
};

struct GroupState {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

class Reader {
public:
    // The reader is used once: Run consumes m_in from m_pos and leaves its tables and state
    // behind.
    Reader(std::string_view in, QTextCursor& cursor) : m_in(in), m_cursor(cursor) {}

    int Run()
    {
        const int start = m_cursor.position();
        // This decides at the end whether the last paragraph is given the paragraph state. When
        // reading into a page, a paragraph the reading stops inside keeps its own format.
        m_insideExisting = !m_cursor.document()->isEmpty();
        // This is taken before anything is inserted, so every paragraph opened by \par starts from
        // the block format where the reading began.
        m_restFormat = m_cursor.blockFormat();
        m_stack.reserve(16);
        m_st.dest = Dest::Text;
        while (m_pos < m_in.size() && !m_done) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{':
                Push();
                break;
            case '}':
                Pop();
                break;
            case '\\':
                ControlWord();
                break;
            // Raw line endings in RTF source are layout only. A break needs \par or a backslash
            // directly before the line ending.
            case '\r':
            case '\n':
                break;
            default:
                TextByte(static_cast<unsigned char>(c));
                break;
            }
        }
        Flush();
        if (!m_insideExisting || m_cursor.atEnd())
            FinishParagraph(false);
        // The count includes one for each paragraph break, since insertBlock advances the position
        // by one.
        return m_cursor.position() - start;
    }

private:
    void Push()
    {
        // Beyond kMaxDepth no state is saved; the brace is only counted. For example, at depth 256
        // a further "{" makes m_overflow 1, and its "}" takes it back to 0 without touching m_st.
        if (m_depth >= kMaxDepth) {
            ++m_overflow; // deeper groups share the deepest kept state
            return;
        }
        m_stack.push_back(m_st);
        ++m_depth;
    }

    void Pop()
    {
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // ReadRtf removed the opening brace, so the document's final brace meets an empty stack.
        // Anything after it is not read.
        if (m_stack.empty()) { // the document's closing brace, or one too many
            m_done = true;
            return;
        }
        // A font entry that lacks its closing ';' is still stored when its group closes.
        if (m_st.dest == Dest::FontTable && !m_fontName.empty())
            EndFontEntry();
        // This is computed before m_st is overwritten. It holds only when the parent group is not
        // itself numbering, so the bullet is carried out of the outermost \pn group only.
        const bool leavingNumbering = m_st.dest == Dest::Numbering && m_stack.back().dest != Dest::Numbering;
        const bool bullet = m_st.para.bullet;
        m_st = m_stack.back();
        m_stack.pop_back();
        --m_depth;
        if (leavingNumbering && bullet)
            m_st.para.bullet = true; // {\pn\pnlvlblt} describes the paragraph around it
    }

    // Reads "\word[-]digits[ ]" or a control symbol; m_pos is just after the backslash.
    void ControlWord()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (!IsAsciiLetter(c)) {
            ++m_pos;
            Symbol(c);
            return;
        }
        // Only the first 31 letters are kept. A longer word is cut to 31 letters, and no word
        // handled in Word has that length.
        std::array<char, 32> word{};
        size_t n = 0;
        while (m_pos < m_in.size() && IsAsciiLetter(m_in[m_pos])) {
            if (n < word.size() - 1)
                word[n++] = m_in[m_pos];
            ++m_pos;
        }
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        // A '-' is consumed even when no digits follow; the word then has no parameter.
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            hasParam = true;
            // Growth stops once the value reaches INT32_MAX, and int64_t leaves room for the last
            // step. For "99999999999" the value stops at 9999999999, and the clamp below makes it
            // INT32_MAX.
            if (param < INT32_MAX)
                param = param * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        if (param > INT32_MAX)
            param = INT32_MAX;
        // The value is negated after clamping, so the lowest result is -INT32_MAX, which fits in
        // an int.
        if (negative)
            param = -param;
        // A single space is part of the control word and is consumed; any further spaces are text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        // Without digits, param is 0 and hasParam is false. Word uses hasParam to tell "\b" (on)
        // from "\b0" (off).
        Word(std::string_view(word.data(), n), hasParam, static_cast<int>(param));
    }

    static bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void Symbol(char c)
    {
        switch (c) {
        // Escaped braces and backslashes go through TextByte rather than Emit, so inside the font
        // table they become part of the font name.
        case '\\':
        case '{':
        case '}':
            TextByte(static_cast<unsigned char>(c));
            break;
        case '~':
            Emit(0x00A0);
            break;
        case '_':
            Emit(0x2011);
            break;
        case '-': // optional hyphen: not shown
            break;
        case '*':
            // The flag applies to the next control word only, because Word clears it on every
            // call.
            m_ignorable = true; // an unknown destination after it is skipped
            break;
        case '\'': {
            // If fewer than two hex digits follow, nothing is emitted and m_pos is left alone, so
            // the bytes after \' are read as text.
            int v = -1;
            if (m_pos + 1 < m_in.size()) {
                const int h = Hex(m_in[m_pos]), l = Hex(m_in[m_pos + 1]);
                if (h >= 0 && l >= 0) {
                    v = h * 16 + l;
                    m_pos += 2;
                }
            }
            if (v >= 0)
                TextByte(static_cast<unsigned char>(v));
            break;
        }
        // A backslash directly before a line ending counts as \par.
        case '\r':
        case '\n':
            Paragraph();
            break;
        default:
            break;
        }
    }

    void Word(std::string_view w, bool hasParam, int param)
    {
        // "\b" and "\b1" give on and "\b0" gives off; any nonzero parameter counts as on.
        const bool on = !hasParam || param != 0;
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        CharState& ch = m_st.chr;
        ParaState& pa = m_st.para;

        // Destinations
        if (w == "fonttbl") {
            m_st.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            m_st.dest = Dest::ColorTable;
            m_colorPending = QColor(0, 0, 0);
            m_colorHasValue = false;
            return;
        }
        if (w == "pn") {
            // \pn only switches away from Text, so inside a skipped group it stays skipped.
            if (m_st.dest == Dest::Text)
                m_st.dest = Dest::Numbering;
            return;
        }
        // Any other word straight after \* makes the whole group skipped, even a known one such as
        // \b.
        if (ignorable) {
            m_st.dest = Dest::Skip; // {\*\unknown ...}
            return;
        }
        if (w == "info" || w == "stylesheet" || w == "header" || w == "footer" || w == "headerl" ||
            w == "headerr" || w == "headerf" || w == "footerl" || w == "footerr" || w == "footerf" || w == "pict" ||
            w == "object" || w == "fldinst" || w == "pntext" || w == "listtext" || w == "listtable" ||
            w == "listoverridetable" || w == "revtbl" || w == "rsidtbl" || w == "generator" || w == "xmlnstbl" ||
            w == "footnote" || w == "themedata" || w == "colorschememapping" || w == "latentstyles" ||
            w == "datastore" || w == "filetbl" || w == "pgdsctbl" || w == "mmathPr") {
            m_st.dest = Dest::Skip;
            return;
        }
        // \bin is handled before any destination check, so its bytes are stepped over wherever it
        // stands. A missing or negative count skips nothing.
        if (w == "bin") {
            // Binary data: skip it, never further than the input goes.
            const size_t n = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
            m_pos += std::min(n, m_in.size() - m_pos);
            return;
        }

        // In the font table only \f counts; words such as \fnil or \fcharsetN are ignored.
        if (m_st.dest == Dest::FontTable) {
            if (w == "f" && hasParam)
                m_fontIndex = param;
            return;
        }
        if (m_st.dest == Dest::ColorTable) {
            // A component without digits sets 0. Values are clamped, so "\red300" gives 255.
            const int v = std::clamp(param, 0, 255);
            if (w == "red")
                m_colorPending.setRed(v);
            else if (w == "green")
                m_colorPending.setGreen(v);
            else if (w == "blue")
                m_colorPending.setBlue(v);
            else
                return;
            // An entry with no component at all becomes an invalid QColor, meaning automatic. This
            // is how the leading ";" of "{\colortbl ;\red255...;}" makes index 0 automatic.
            m_colorHasValue = true;
            return;
        }
        if (m_st.dest == Dest::Numbering) {
            if (w == "pnlvlblt")
                pa.bullet = true;
            return;
        }

        // Document-level switches count wherever they stand.
        if (w == "deff" && hasParam) {
            m_defaultFont = param;
            return;
        }
        if (w == "uc" && hasParam) {
            m_st.uc = std::clamp(param, 0, 16);
            return;
        }
        if (m_st.dest == Dest::Skip)
            return;

        if (w == "u" && hasParam) {
            int cp = param < 0 ? param + 65536 : param;
            if (cp < 0 || cp > 0xFFFF)
                cp = '?';
            Emit(static_cast<char16_t>(cp));
            m_skip = m_st.uc;
            return;
        }
        // Characters
        if (w == "par") {
            Paragraph();
        } else if (w == "row") {
            Paragraph();
        } else if (w == "cell" || w == "nestcell" || w == "tab") {
            Emit(u'\t');
        } else if (w == "line") {
            // U+2028 is what the writer turns back into \line.
            Emit(0x2028);
        } else if (w == "bullet") {
            Emit(0x2022);
        } else if (w == "endash") {
            Emit(0x2013);
        } else if (w == "emdash") {
            Emit(0x2014);
        } else if (w == "lquote") {
            Emit(0x2018);
        } else if (w == "rquote") {
            Emit(0x2019);
        } else if (w == "ldblquote") {
            Emit(0x201C);
        } else if (w == "rdblquote") {
            Emit(0x201D);
        }
        // Character formats
        else if (w == "b") {
            ch.bold = on;
        } else if (w == "i") {
            ch.italic = on;
        } else if (w == "ul") {
            ch.underline = on;
        } else if (w == "ulnone") {
            ch.underline = false;
        } else if (w == "strike") {
            ch.strike = on;
        } else if (w == "protect") {
            ch.prot = on;
        } else if (w == "f" && hasParam) {
            ch.font = param;
        } else if (w == "fs" && hasParam) {
            // The size is clamped in half-points, so it lies between 1 and 1638 points.
            ch.halfPoints = std::clamp(param, 2, 3276);
        } else if (w == "cf" && hasParam) {
            // The colour index is only checked against the colour table when Format builds the
            // run. An unknown index then gives no colour.
            ch.fore = param;
        } else if ((w == "cb" || w == "highlight") && hasParam) {
            ch.back = param;
        } else if (w == "plain") {
            ch = CharState{};
        }
        // Paragraph formats
        else if (w == "pard") {
            // \pard clears the bullet as well. A bullet needs a \pn group after every \pard.
            pa = ParaState{};
        } else if (w == "ql") {
            pa.align = 0;
        } else if (w == "qr") {
            pa.align = 1;
        } else if (w == "qc") {
            pa.align = 2;
        } else if (w == "qj") {
            pa.align = 3;
        } else if (w == "li" && hasParam) {
            // Indents are clamped to ±31680 twips before SetIndents turns them into pixels.
            pa.li = std::clamp(param, -31680, 31680);
        } else if (w == "ri" && hasParam) {
            pa.ri = std::clamp(param, -31680, 31680);
        } else if (w == "fi" && hasParam) {
            pa.fi = std::clamp(param, -31680, 31680);
        }
    }

    void TextByte(unsigned char b)
    {
        // In the font and colour tables, bytes build entries instead of text, and ';' ends each
        // entry.
        switch (m_st.dest) {
        case Dest::Skip:
        case Dest::Numbering:
            return;
        case Dest::FontTable:
            if (b == ';')
                EndFontEntry();
            else if (m_fontName.size() < 64)
                m_fontName.push_back(static_cast<char>(b));
            return;
        case Dest::ColorTable:
            if (b == ';') {
                // Once kMaxTableEntries colours are stored, further entries are dropped. The
                // pending colour is still reset, so the next entry starts clean.
                if (m_colors.size() < static_cast<size_t>(kMaxTableEntries))
                    m_colors.push_back(m_colorHasValue ? m_colorPending : QColor());
                m_colorPending = QColor(0, 0, 0);
                m_colorHasValue = false;
            }
            return;
        case Dest::Text:
            break;
        }
        if (b == '\t') {
            Emit(u'\t');
            return;
        }
        // Any other control byte is dropped.
        if (b < 0x20)
            return;
        Emit(static_cast<char16_t>(Cp1252ToUnicode(b)));
    }

    void EndFontEntry()
    {
        while (!m_fontName.empty() && m_fontName.back() == ' ')
            m_fontName.pop_back();
        // An entry is stored only if an \fN was seen. When the table is full, an index already
        // present can still be overwritten, and a repeated index keeps the later name.
        if (m_fontIndex >= 0 && (m_fonts.size() < static_cast<size_t>(kMaxTableEntries) || m_fonts.count(m_fontIndex)))
            m_fonts[m_fontIndex] = QString::fromStdU16String(Cp1252ToUtf16(m_fontName));
        m_fontName.clear();
        m_fontIndex = -1;
    }

    void Emit(char16_t c)
    {
        if (m_st.dest != Dest::Text)
            return;
        if (m_skip > 0) { // the stand-ins after a \u
            --m_skip;
            return;
        }
        if (!Showable(c))
            return;
        // Runs collect characters of one character state; the format is made once per run.
        if (!m_pending.isEmpty() && !(m_st.chr == m_pendingState))
            Flush();
        // A new run takes the character state of its first character; Flush later builds the
        // format from that state.
        if (m_pending.isEmpty())
            m_pendingState = m_st.chr;
        m_pending.append(QChar(c));
    }

    QTextCharFormat Format() { return Format(m_st.chr); }
    QTextCharFormat Format(const CharState& ch)
    {
        QTextCharFormat f;
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        if (ch.prot)
            f.setProperty(kProtected, true);
        f.setFontPointSize(ch.halfPoints / 2.0);
        // A font of -1 falls back to the \deff index. An index missing from the table, or with an
        // empty name, leaves the family unset.
        const int font = ch.font >= 0 ? ch.font : m_defaultFont;
        if (auto it = m_fonts.find(font); it != m_fonts.end() && !it->second.isEmpty())
            f.setFontFamilies({it->second});
        // Index 0, an out-of-range index or an invalid (automatic) entry sets no brush, so the
        // document's default applies.
        if (ch.fore > 0 && static_cast<size_t>(ch.fore) < m_colors.size() && m_colors[ch.fore].isValid())
            f.setForeground(m_colors[ch.fore]);
        if (ch.back > 0 && static_cast<size_t>(ch.back) < m_colors.size() && m_colors[ch.back].isValid())
            f.setBackground(m_colors[ch.back]);
        return f;
    }

    void Flush()
    {
        if (m_pending.isEmpty())
            return;
        // The run is inserted at the cursor, which moves past it, so the runs follow one another
        // in order.
        m_cursor.insertText(m_pending, Format(m_pendingState));
        m_pending.clear();
        m_wroteInBlock = true;
    }

    void Paragraph()
    {
        // A \par inside a skipped, table or numbering group does nothing.
        if (m_st.dest != Dest::Text)
            return;
        m_skip = 0;
        // The text must be flushed first so that it lands in the paragraph being finished, not the
        // new one.
        Flush();
        FinishParagraph(true);
        // The paragraph after the break starts as the text the reading was put into (inside a
        // page: the rest of its paragraph), in the character state of the moment.
        m_cursor.insertBlock(m_restFormat, Format());
        m_wroteInBlock = false;
    }

    // Gives the paragraph the cursor stands in the paragraph state; with `ended` it is ended by
    // a \par (else the document's last paragraph).
    void FinishParagraph(bool ended)
    {
        const ParaState& pa = m_st.para;
        // At the end of reading, an empty last paragraph in the default state is left untouched.
        // For example, after a trailing \par the fresh block keeps m_restFormat.
        if (!ended && !m_wroteInBlock && !pa.bullet && pa.align == 0 && pa.li == 0 && pa.ri == 0 && pa.fi == 0)
            return;
        QTextBlockFormat bf = m_cursor.blockFormat();
        // AlignAbsolute keeps left and right from swapping in right-to-left text, so \ql and \qr
        // mean the physical side.
        static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignRight | Qt::AlignAbsolute,
                                                   Qt::AlignHCenter, Qt::AlignJustify};
        bf.setAlignment(kAlign[pa.align]);
        SetIndents(bf, {pa.li, pa.ri, pa.fi});
        m_cursor.setBlockFormat(bf);
        QTextBlock block = m_cursor.block();
        if (pa.bullet) {
            QTextBlock prev = block.previous();
            // Consecutive bulleted paragraphs join the list this reader created. Any other case
            // starts a new list, whose first item becomes the cursor's block.
            if (m_list && prev.isValid() && prev.textList() == m_list) {
                m_list->add(block);
            } else {
                m_list = m_cursor.createList(BulletListFormat());
            }
        } else {
            // A non-bulleted paragraph leaves any list it was in, for example the list of the
            // paragraph read into, and the next bullet starts a fresh list.
            if (QTextList* l = block.textList())
                l->remove(block);
            m_list = nullptr;
        }
    }

    std::string_view m_in;
    size_t m_pos = 0;
    QTextCursor& m_cursor;
    bool m_done = false;
    bool m_insideExisting = false;
    bool m_ignorable = false;
    bool m_wroteInBlock = false;
    GroupState m_st;
    std::vector<GroupState> m_stack;
    // Equals m_stack.size(); it is compared against kMaxDepth in Push.
    int m_depth = 0;
    // The number of "{" past kMaxDepth that still await their "}".
    int m_overflow = 0;
    int m_skip = 0;
    int m_defaultFont = 0;
    // Font index to family name. The index comes from \fN in the table, not from the order of
    // entries.
    std::map<int, QString> m_fonts;
    std::string m_fontName;
    int m_fontIndex = -1;
    std::vector<QColor> m_colors;
    QColor m_colorPending;
    bool m_colorHasValue = false;
    // Characters not yet inserted, all in m_pendingState.
    QString m_pending;
    CharState m_pendingState;
    // The list the previous paragraph joined, or null after a non-bulleted paragraph.
    QTextList* m_list = nullptr;
    QTextBlockFormat m_restFormat;
};

} // namespace

int ReadRtf(std::string_view bytes, QTextCursor& cursor)
{
    // Reading starts inside the document's group: skip the opening brace so the outermost state
    // is the document's own.
    if (!bytes.empty() && bytes.front() == '{')
        bytes.remove_prefix(1);
    // One edit block makes the whole insertion a single undo step.
    cursor.beginEditBlock();
    Reader r(bytes, cursor);
    const int n = r.Run();
    cursor.endEditBlock();
    return n;
}

int ReadPlain(std::string_view cp1252, QTextCursor& cursor)
{
    const int start = cursor.position();
    cursor.beginEditBlock();
    // The format is taken once, so all of the text gets the cursor's character format.
    const QTextCharFormat fmt = cursor.charFormat();
    QString line;
    auto flush = [&] {
        if (!line.isEmpty())
            cursor.insertText(line, fmt);
        line.clear();
    };
    for (size_t i = 0; i < cp1252.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(cp1252[i]);
        if (b == '\r' || b == '\n') {
            // CR LF is consumed as one break. A lone CR or LF is one break each, so "\n\r" gives
            // two.
            if (b == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
                ++i;
            flush();
            // insertBlock() without arguments keeps the current block's format for the new
            // paragraph.
            cursor.insertBlock();
            continue;
        }
        const char16_t c = static_cast<char16_t>(Cp1252ToUnicode(b));
        // Control bytes other than tab are dropped; CR and LF never reach this point.
        if (Showable(c))
            line.append(QChar(c));
    }
    flush();
    cursor.endEditBlock();
    return cursor.position() - start;
}

} // namespace pellix::ui::rtf
