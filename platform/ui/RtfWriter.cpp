// The RTF and plain-text writers over a range of a QTextDocument. See Rtf.h for the subset.
#include "platform/ui/Rtf.h"

#include "platform/base/Codepage.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pellix::ui::rtf {

namespace {

void Append(std::string& out, QChar qc)
{
    const char16_t c = qc.unicode();
    // Braces and backslashes are escaped so the reader's Symbol turns them back into text.
    if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c == '\t') {
        out += "\\tab ";
    } else if (c == 0x2028 || c == 0x0B) {
        out += "\\line ";
    } else if (c >= 0x20 && c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x20) {
        // other control characters carry nothing
    } else if (const int b = UnicodeToCp1252(c); b >= 0) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\'";
        out += kHex[(b >> 4) & 15];
        out += kHex[b & 15];
    } else {
        out += "\\u";
        out += std::to_string(static_cast<int16_t>(c));
        out += '?';
    }
}

// The colour of a brush for the table, or invalid for "automatic".
QColor BrushColour(const QVariant& v)
{
    // A missing property or a NoBrush brush gives an invalid colour, which Tables::Colour maps to
    // index 0.
    if (!v.isValid())
        return {};
    const QBrush b = v.value<QBrush>();
    return b.style() == Qt::NoBrush ? QColor() : b.color();
}

struct Tables {
    std::vector<QString> fonts;
    std::vector<QColor> colours; // index 0 is "automatic"
    // A linear search: a family keeps the index of its first use. The default family is added
    // first, so it is \f0 and matches \deff0.
    int Font(const QString& f)
    {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == f)
                return static_cast<int>(i);
        fonts.push_back(f);
        return static_cast<int>(fonts.size() - 1);
    }
    // Colours compare by rgb(), so two colours differing only in alpha share one entry. Invalid
    // colours always give 0 and are never stored.
    int Colour(const QColor& c)
    {
        if (!c.isValid())
            return 0;
        for (size_t i = 1; i < colours.size(); ++i)
            if (colours[i].rgb() == c.rgb())
                return static_cast<int>(i);
        colours.push_back(c);
        return static_cast<int>(colours.size() - 1);
    }
};

QString Family(const QTextCharFormat& f)
{
    // Only the first family is written, or an empty string when the format names none.
    const QStringList fam = f.fontFamilies().toStringList();
    return fam.isEmpty() ? QString() : fam.front();
}

} // namespace

std::string WriteRtf(const QTextDocument& doc, int from, int to)
{
    // characterCount includes the final paragraph separator, so end stops just before it.
    const int end = doc.characterCount() - 1;
    if (to < 0 || to > end)
        to = end;
    // from ends up within [0, to]; a reversed range becomes empty.
    from = std::clamp(from, 0, to);

    // First pass: the tables; second: the body.
    Tables tables;
    // Index 0 stays the invalid "automatic" entry, so real colours start at 1.
    tables.colours.emplace_back();
    tables.Font(doc.defaultFont().family());
    std::string body;
    bool firstBlock = true;
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        // \par is written between paragraphs, so the last paragraph has none after it.
        if (!firstBlock)
            body += "\\par\n";
        firstBlock = false;
        const QTextBlockFormat bf = block.blockFormat();
        body += "\\pard";
        if (IsBulleted(block))
            body += "{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
        // An alignment word always follows, so the blank after it is no text.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        // AlignRight is tested first; plain left or no alignment gives \ql.
        if (a & Qt::AlignRight)
            body += "\\qr";
        else if (a & Qt::AlignHCenter)
            body += "\\qc";
        else if (a & Qt::AlignJustify)
            body += "\\qj";
        else
            body += "\\ql";
        const Indents in = IndentsOf(bf);
        // Indents come from IndentsOf in twips, and zero values are left out.
        if (in.left)
            body += "\\li" + std::to_string(in.left);
        if (in.right)
            body += "\\ri" + std::to_string(in.right);
        if (in.first)
            body += "\\fi" + std::to_string(in.first);
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Fragments are clipped to [from, to), so a range that starts or ends inside a run
            // writes only part of it.
            const int fs = std::max(frag.position(), from);
            const int fe = std::min(frag.position() + frag.length(), to);
            if (fs >= fe)
                continue;
            // The link's blue underline is removed here, so the underline and colour the run held
            // before are written instead.
            const QTextCharFormat f = LogicalFormat(frag.charFormat());
            // Each run opens a group with \plain, so no property leaks from the previous run.
            body += "{\\plain";
            const QString family = Family(f);
            body += "\\f" + std::to_string(tables.Font(family.isEmpty() ? doc.defaultFont().family() : family));
            // A point size of 0 or less falls back to the default font's. The size is doubled and
            // rounded, so 10.5 points gives \fs21.
            const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
            body += "\\fs" + std::to_string(static_cast<int>(std::lround(pt * 2)));
            if (f.fontWeight() >= QFont::Bold)
                body += "\\b";
            if (f.fontItalic())
                body += "\\i";
            if (f.fontUnderline())
                body += "\\ul";
            if (f.fontStrikeOut())
                body += "\\strike";
            if (f.boolProperty(kProtected))
                body += "\\protect";
            // Index 0 (automatic) writes nothing. Backgrounds go out as \highlight, which the
            // reader treats like \cb.
            if (const int cf = tables.Colour(BrushColour(f.property(QTextFormat::ForegroundBrush))))
                body += "\\cf" + std::to_string(cf);
            if (const int cb = tables.Colour(BrushColour(f.property(QTextFormat::BackgroundBrush))))
                body += "\\highlight" + std::to_string(cb);
            body += ' ';
            const QString text = frag.text().mid(fs - frag.position(), fe - fs);
            for (QChar c : text)
                Append(body, c);
            body += '}';
        }
    }

    // The header is built after the body because the body pass fills the font and colour tables.
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < tables.fonts.size(); ++i) {
        // Font names go through Append, so braces in a name are escaped.
        out += "{\\f" + std::to_string(i) + "\\fnil ";
        for (QChar c : tables.fonts[i])
            Append(out, c);
        out += ";}";
    }
    // The leading ';' is the automatic entry 0, which lines up with the reserved first colour.
    out += "}\n{\\colortbl ;";
    for (size_t i = 1; i < tables.colours.size(); ++i) {
        const QColor& c = tables.colours[i];
        out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
               std::to_string(c.blue()) + ';';
    }
    out += "}\n";
    out += body;
    out += "}\n";
    return out;
}

std::string WritePlain(const QTextDocument& doc, int from, int to)
{
    const int end = doc.characterCount() - 1;
    if (to < 0 || to > end)
        to = end;
    from = std::clamp(from, 0, to);
    std::string out;
    // to - from is the character count; multibyte output only happens for paragraph breaks, which
    // write two bytes.
    out.reserve(static_cast<size_t>(to - from));
    for (int i = from; i < to; ++i) {
        const QChar c = doc.characterAt(i);
        // Paragraph breaks become CR LF, U+2028 becomes a vertical tab, and anything without a
        // Windows-1252 byte becomes '?'.
        if (c == QChar::ParagraphSeparator) {
            out += "\r\n";
        } else if (c.unicode() == 0x2028) {
            out += '\v';
        } else {
            const int b = UnicodeToCp1252(c.unicode());
            out += b >= 0 ? static_cast<char>(b) : '?';
        }
    }
    return out;
}

Indents IndentsOf(const QTextBlockFormat& bf)
{
    auto twips = [&](int prop, double pixels) {
        // Twips stored by SetIndents win. Otherwise pixels are converted, so a 20 px left margin
        // gives 300 twips.
        return bf.hasProperty(prop) ? bf.intProperty(prop) : static_cast<int>(std::lround(pixels * kTwipsPerPixel));
    };
    return {twips(kLeftTwips, bf.leftMargin()), twips(kRightTwips, bf.rightMargin()), twips(kFirstTwips, bf.textIndent())};
}

void SetIndents(QTextBlockFormat& bf, const Indents& twips)
{
    // Pixels are twips divided by 15, so 720 twips gives 48 px. The exact twips are stored too, so
    // IndentsOf returns 720 rather than a rounded value.
    bf.setLeftMargin(twips.left / kTwipsPerPixel);
    bf.setRightMargin(twips.right / kTwipsPerPixel);
    bf.setTextIndent(twips.first / kTwipsPerPixel);
    bf.setProperty(kLeftTwips, twips.left);
    bf.setProperty(kRightTwips, twips.right);
    bf.setProperty(kFirstTwips, twips.first);
}

bool IsBulleted(const QTextBlock& block)
{
    // Any disc-style list counts as bulleted, including lists not made by BulletListFormat.
    return block.textList() && block.textList()->format().style() == QTextListFormat::ListDisc;
}

QTextListFormat BulletListFormat()
{
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    // An indent of 0 means the list adds no offset, and the paragraph's own indents place the
    // text.
    lf.setIndent(0);
    return lf;
}

void SetLinked(QTextCharFormat& fmt, bool linked)
{
    // An unchanged state returns early, so the saved underline and colour are never overwritten by
    // the link's own.
    if (linked == IsLinked(fmt))
        return;
    if (linked) {
        // The underline and foreground are saved before the link look replaces them; a missing
        // foreground is recorded as absent.
        fmt.setProperty(kPlainUnderline, fmt.fontUnderline());
        if (fmt.hasProperty(QTextFormat::ForegroundBrush))
            fmt.setProperty(kPlainForeground, fmt.property(QTextFormat::ForegroundBrush));
        else
            fmt.clearProperty(kPlainForeground);
        fmt.setProperty(kLink, true);
        fmt.setFontUnderline(true);
        fmt.setForeground(QColor(0, 0, 255));
    } else {
        // Unlinking restores the saved look through LogicalFormat, then drops the flag.
        fmt = LogicalFormat(fmt);
        fmt.clearProperty(kLink);
    }
}

bool IsLinked(const QTextCharFormat& fmt)
{
    return fmt.boolProperty(kLink);
}

QTextCharFormat LogicalFormat(const QTextCharFormat& fmt)
{
    // An unlinked format is returned unchanged.
    if (!IsLinked(fmt))
        return fmt;
    QTextCharFormat f = fmt;
    f.setFontUnderline(fmt.boolProperty(kPlainUnderline));
    // A run that had no foreground gets its foreground cleared instead of keeping the link's blue.
    if (fmt.hasProperty(kPlainForeground))
        f.setProperty(QTextFormat::ForegroundBrush, fmt.property(kPlainForeground));
    else
        f.clearForeground();
    f.clearProperty(kPlainUnderline);
    f.clearProperty(kPlainForeground);
    return f;
}

QTextCharFormat ApplyLogical(const QTextCharFormat& current, const QTextCharFormat& change)
{
    QTextCharFormat f = LogicalFormat(current);
    // The change's link flag wins if it has one; otherwise the run stays as linked as it was.
    const bool linked = change.hasProperty(kLink) ? change.boolProperty(kLink) : IsLinked(current);
    // The change is merged onto the logical format, so a change of underline or colour replaces
    // the saved values rather than the link's look.
    f.merge(change);
    // The flag is cleared so that SetLinked does not return early and saves the merged underline
    // and colour. For example, underlining a linked run saves kPlainUnderline as true.
    f.clearProperty(kLink);
    if (linked)
        SetLinked(f, true);
    return f;
}

} // namespace pellix::ui::rtf
