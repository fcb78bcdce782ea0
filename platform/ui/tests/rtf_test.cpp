// The RTF reader and writer: each group of the subset, what is skipped, broken input, and a
// write-read round trip of every attribute.
#include "platform/ui/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include <string>

namespace rtf = pellix::ui::rtf;

namespace {

// Gives UTF-8 bytes, so results compare directly with the UTF-8 literals in the expected strings.
std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// Parses the bytes into a fresh document at its start. inserted keeps ReadRtf's result, the count
// of characters put in, with a paragraph break counting as one.
struct Read {
    QTextDocument doc;
    int inserted = 0;
    explicit Read(std::string_view bytes)
    {
        QTextCursor c(&doc);
        inserted = rtf::ReadRtf(bytes, c);
    }
    std::string Text() const { return Utf8(doc.toRawText()); }
    // The selection runs from pos to pos+1, and charFormat reports the character just before the
    // cursor position, which is the one at pos. QTextCursor needs a non-const document, hence the
    // const_cast.
    QTextCharFormat At(int pos) const
    {
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        c.setPosition(pos);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
};

// U+2029, the separator toRawText puts between blocks, as UTF-8.
const std::string kPara = "\u2029";

TEST(RtfReader, TextOfEachGroupOfTheSubset)
{
    struct Case {
        const char* name;
        std::string in;
        std::string text;
    } cases[] = {
        {"plain", "{\\rtf1\\ansi Hallo Welt}", "Hallo Welt"},
        {"paragraphs", "{\\rtf1 eins\\par zwei\\par\ndrei}", "eins" + kPara + "zwei" + kPara + "drei"},
        {"hex 1252 page", "{\\rtf1\\ansi\\ansicpg1252 Gr\\'fc\\'dfe \\'80\\'84}", "Grüße €„"},
        {"escapes", "{\\rtf1 a\\\\b\\{c\\}d\\~e}", "a\\b{c}d\u00a0e"},
        {"symbols", "{\\rtf1 \\tab x\\line y\\bullet\\endash\\emdash\\lquote\\rquote\\ldblquote\\rdblquote}",
         "\tx\u2028y•–—‘’“”"},
        {"unicode with uc1", "{\\rtf1 \\u8364?\\u-4064?}", "€\uf020"},
        {"unicode with uc2", "{\\rtf1\\uc2 \\u8364\\'80\\'80x}", "€x"},
        {"uc restored by group", "{\\rtf1{\\uc2 \\u8364??}\\u8364?y}", "€€y"},
        {"unknown starred group", "{\\rtf1 a{\\*\\foo skipped}b}", "ab"},
        {"info, stylesheet, header, footer",
         "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H}{\\footer F}body}", "body"},
        {"picture and object", "{\\rtf1 a{\\pict\\wmetafile8 0123abcd}{\\object{\\objdata 00}}b}", "ab"},
        {"field shows its result", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Seite}}}", "Seite"},
        {"bin data skipped", "{\\rtf1 a\\bin4 {}\\}b}", "ab"},
        {"table flattens", "{\\rtf1\\trowd\\cellx100\\cellx200 A\\cell B\\cell\\row C}",
         "A\tB\t" + kPara + "C"},
        {"font and colour tables give no text",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl ;\\red255\\green0\\blue0;}x}", "x"},
        {"CR and LF in the source are no text", "{\\rtf1 a\r\nb\rc\nd}", "abcd"},
        {"bullet text of writers is skipped", "{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}x}", "x"},
    };
    for (const Case& c : cases) {
        Read r(c.in);
        // The case name goes into the failure message, so a mismatch says which construct failed.
        EXPECT_EQ(r.Text(), c.text) << c.name;
    }
}

TEST(RtfReader, CharacterFormatsFollowGroupsAndSwitches)
{
    // \fs counts half points, so \fs20 gives 10 points and \fs36 gives 18. Colour table entry 0 is
    // the empty one before the first ";", so \cf1 is red and \highlight2 is green. Positions 0 to
    // 9 are the letters a to j.
    Read r("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
           "\\fs20 a{\\b b\\b0 c}{\\i\\ul d\\ulnone e}{\\strike\\protect f}{\\f1\\fs36\\cf1\\highlight2 g}\\plain h"
           "{\\ul0 i}{\\cb1 j}}");
    ASSERT_EQ(r.Text(), "abcdefghij");
    EXPECT_EQ(r.At(0).fontPointSize(), 10);
    EXPECT_EQ(r.At(0).fontWeight(), QFont::Normal);
    EXPECT_EQ(r.At(1).fontWeight(), QFont::Bold);
    EXPECT_EQ(r.At(2).fontWeight(), QFont::Normal);
    EXPECT_TRUE(r.At(3).fontItalic());
    EXPECT_TRUE(r.At(3).fontUnderline());
    EXPECT_FALSE(r.At(4).fontUnderline());
    EXPECT_TRUE(r.At(4).fontItalic());
    EXPECT_TRUE(r.At(5).fontStrikeOut());
    EXPECT_TRUE(r.At(5).boolProperty(rtf::kProtected));
    EXPECT_EQ(r.At(6).fontFamilies().toStringList().value(0), "Courier New");
    EXPECT_EQ(r.At(6).fontPointSize(), 18);
    EXPECT_EQ(r.At(6).foreground().color(), QColor(255, 0, 0));
    // \highlight is read as the background brush, the same property \cb sets for j.
    EXPECT_EQ(r.At(6).background().color(), QColor(0, 128, 0));
    // \plain: back to 12 points in the default font, no colours
    EXPECT_EQ(r.At(7).fontPointSize(), 12);
    EXPECT_EQ(r.At(7).fontFamilies().toStringList().value(0), "Arial");
    EXPECT_FALSE(r.At(7).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(r.At(8).fontUnderline());
    // \cb1 picks colour table entry 1, the red one, as background.
    EXPECT_EQ(r.At(9).background().color(), QColor(255, 0, 0));
}

TEST(RtfReader, ParagraphFormatsAndBullets)
{
    // \li, \ri and \fi are in twips. \pn with \pnlvlblt makes a bullet paragraph, and \pntext
    // holds the writer's own bullet text, which is skipped.
    Read r("{\\rtf1\\pard\\qc mitte\\par\\pard\\qr\\li720\\ri360\\fi-240 rechts\\par"
           "\\pard{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}\\li360 eins\\par"
           "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}zwei\\par\\pard\\qj ende}");
    QTextBlock b = r.doc.firstBlock();
    EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignHCenter);
    b = b.next();
    EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignRight);
    // The raw twips stay in their own properties next to Qt's margins, so the writer can put back
    // exactly what was read.
    EXPECT_EQ(b.blockFormat().intProperty(rtf::kLeftTwips), 720);
    EXPECT_EQ(b.blockFormat().intProperty(rtf::kRightTwips), 360);
    EXPECT_EQ(b.blockFormat().intProperty(rtf::kFirstTwips), -240);
    // The margin is in pixels: 720 twips divided by 15 gives 48.
    EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), 48);
    b = b.next();
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.text().toStdString(), "eins");
    QTextList* list = b.textList();
    b = b.next();
    EXPECT_EQ(b.textList(), list) << "a bullet paragraph after a bullet paragraph joins its list";
    EXPECT_EQ(b.text().toStdString(), "zwei");
    b = b.next();
    // The \pard before "ende" brings no \pn, so that paragraph leaves the list.
    EXPECT_EQ(b.textList(), nullptr);
    EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignJustify);
}

TEST(RtfReader, FragmentAtTheStartReportsItsLength)
{
    QTextDocument doc;
    doc.setPlainText("Seite");
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCursor(&doc).setBlockFormat(centred);
    QTextCursor c(&doc);
    c.setPosition(0);
    const int n = rtf::ReadRtf("{\\rtf1\\qr\\b Vor Zur\\'fcck\\par}", c);
    EXPECT_EQ(n, 11) << "ten characters and the paragraph break";
    EXPECT_EQ(Utf8(doc.toRawText()), "Vor Zurück" + kPara + "Seite");
    EXPECT_EQ(c.position(), 11);
    EXPECT_TRUE(doc.firstBlock().blockFormat().alignment() & Qt::AlignRight);
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment(), Qt::AlignHCenter) << "the page's paragraph keeps its format";
}

TEST(RtfReader, BrokenInputNeverCrashesOrGrows)
{
    // 100000 opening braces, reused both unclosed and closed, test nesting depth with no limit
    // error; the text inside still comes through.
    const std::string deep(100000, '{');
    std::string deepClosed = "{\\rtf1" + deep + "x" + std::string(100000, '}') + "y}";
    struct Case {
        const char* name;
        std::string in;
        std::string text;
    } cases[] = {
        {"missing braces", "{\\rtf1 {\\b a {\\i b", "a b"},
        {"extra closing brace ends the document", "{\\rtf1 a}} b}", "a"},
        {"deep nesting", "{\\rtf1" + deep + "tief", "tief"},
        {"deep nesting closed", deepClosed, "xy"},
        {"huge numbers", "{\\rtf1\\fs99999999999999999999 a\\li-99999999999 b\\u99999999999 c\\uc99999999 d}", "ab?d"},
        {"bin past the end", "{\\rtf1 a\\bin999999999 xyz", "a"},
        {"negative bin", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"colour index past the table", "{\\rtf1{\\colortbl ;\\red1;}\\cf999999 a\\highlight-3 b}", "ab"},
        {"font index past the table", "{\\rtf1\\f2147483647 a}", "a"},
        {"truncated hex", "{\\rtf1 a\\'", "a"},
        {"bad hex", "{\\rtf1 a\\'zz}", "azz"},
        {"backslash at the end", "{\\rtf1 a\\", "a"},
        {"long control word", "{\\rtf1 \\" + std::string(5000, 'a') + " b}", "b"},
        {"unterminated font table", "{\\rtf1{\\fonttbl{\\f0 " + std::string(100000, 'A'), ""},
    };
    for (const Case& c : cases) {
        Read r(c.in);
        EXPECT_EQ(r.Text(), c.text) << c.name;
    }
}

TEST(RtfReader, PlainTextBreaks)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    EXPECT_EQ(rtf::ReadPlain("a\r\nb\rc\nd\r\n\r\ne\x80", c), 11);
    EXPECT_EQ(Utf8(doc.toRawText()), "a" + kPara + "b" + kPara + "c" + kPara + "d" + kPara + kPara + "e€");
}

TEST(RtfReader, RtfDetectionIgnoresCase)
{
    EXPECT_TRUE(rtf::LooksLikeRtf("{\\RTF1 x}"));
    EXPECT_TRUE(rtf::LooksLikeRtf("{\\rtf"));
    EXPECT_FALSE(rtf::LooksLikeRtf("{\\rt"));
    EXPECT_FALSE(rtf::LooksLikeRtf(" {\\rtf1"));
}

TEST(RtfWriter, RoundTripKeepsEveryAttribute)
{
    const std::string source =
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\qc\\li720\\ri360\\fi-240\\fs20 a{\\b b}{\\i c}{\\ul d}{\\strike e}{\\protect f}"
        "{\\f1\\fs36 g}{\\cf1 h}{\\highlight2 i}\\par"
        "\\pard{\\*\\pn\\pnlvlblt}\\qr Gr\\'fc\\'dfe \\u8364? \\u20013? \\{\\}\\\\\\tab x\\line y\\par"
        "\\pard\\qj z}";
    Read first(source);
    const std::string written = rtf::WriteRtf(first.doc);
    // rfind at position 0 checks that the written text starts with the header.
    EXPECT_EQ(written.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
    EXPECT_NE(written.find("\\u20013?"), std::string::npos) << "outside Windows-1252";
    EXPECT_NE(written.find("\\'fc"), std::string::npos);
    Read second(written);
    ASSERT_EQ(second.Text(), first.Text());
    // characterCount includes the paragraph separator every document ends with, hence the -1.
    for (int i = 0; i < first.doc.characterCount() - 1; ++i) {
        const QTextCharFormat a = first.At(i), b = second.At(i);
        EXPECT_EQ(a.fontWeight(), b.fontWeight()) << i;
        EXPECT_EQ(a.fontItalic(), b.fontItalic()) << i;
        EXPECT_EQ(a.fontUnderline(), b.fontUnderline()) << i;
        EXPECT_EQ(a.fontStrikeOut(), b.fontStrikeOut()) << i;
        EXPECT_EQ(a.boolProperty(rtf::kProtected), b.boolProperty(rtf::kProtected)) << i;
        EXPECT_EQ(a.fontPointSize(), b.fontPointSize()) << i;
        EXPECT_EQ(a.fontFamilies(), b.fontFamilies()) << i;
        EXPECT_EQ(a.foreground().color(), b.foreground().color()) << i;
        // A format with no background still returns a brush, so whether a background is set is
        // compared on its own.
        EXPECT_EQ(a.hasProperty(QTextFormat::BackgroundBrush), b.hasProperty(QTextFormat::BackgroundBrush)) << i;
        EXPECT_EQ(a.background().color(), b.background().color()) << i;
    }
    // The two block lists are walked in step; y must not run out before x does.
    for (QTextBlock x = first.doc.firstBlock(), y = second.doc.firstBlock(); x.isValid(); x = x.next(), y = y.next()) {
        ASSERT_TRUE(y.isValid());
        EXPECT_EQ(x.blockFormat().alignment(), y.blockFormat().alignment());
        EXPECT_EQ(x.blockFormat().intProperty(rtf::kLeftTwips), y.blockFormat().intProperty(rtf::kLeftTwips));
        EXPECT_EQ(x.blockFormat().intProperty(rtf::kRightTwips), y.blockFormat().intProperty(rtf::kRightTwips));
        EXPECT_EQ(x.blockFormat().intProperty(rtf::kFirstTwips), y.blockFormat().intProperty(rtf::kFirstTwips));
        EXPECT_EQ(x.textList() != nullptr, y.textList() != nullptr);
    }
}

TEST(RtfWriter, LinksAreNotWrittenAndHideNoAttribute)
{
    Read r("{\\rtf1{\\colortbl ;\\red0\\green128\\blue0;}a{\\ul\\cf1 b}c}");
    QTextCursor c(&r.doc);
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    // Link the whole range the way the control does: per run.
    for (int i = 0; i < 3; ++i) {
        QTextCursor one(&r.doc);
        one.setPosition(i);
        one.setPosition(i + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = one.charFormat();
        rtf::SetLinked(f, true);
        one.setCharFormat(f);
    }
    EXPECT_TRUE(rtf::IsLinked(r.At(0)));
    EXPECT_TRUE(r.At(0).fontUnderline()) << "shown underlined";
    EXPECT_FALSE(rtf::LogicalFormat(r.At(0)).fontUnderline()) << "the query reads the text's own underline";
    EXPECT_EQ(rtf::LogicalFormat(r.At(1)).foreground().color(), QColor(0, 128, 0));
    Read back(rtf::WriteRtf(r.doc));
    EXPECT_FALSE(rtf::IsLinked(back.At(1)));
    EXPECT_FALSE(back.At(0).fontUnderline());
    EXPECT_TRUE(back.At(1).fontUnderline());
    EXPECT_EQ(back.At(1).foreground().color(), QColor(0, 128, 0));
    // c had no colour in the source, and the link must not add one.
    EXPECT_FALSE(back.At(2).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfWriter, PlainTextWritesBreaksAsCrLf)
{
    // Paragraph breaks are written as \r\n, ä as the byte \xe4, and a character outside
    // Windows-1252 as "?".
    Read r("{\\rtf1 a\\par b\\'e4\\u20013?}");
    EXPECT_EQ(rtf::WritePlain(r.doc), "a\r\nb\xe4?");
    // The range runs from position 2 up to 3: position 0 is a and position 1 the break, so only b
    // is written.
    EXPECT_EQ(rtf::WritePlain(r.doc, 2, 3), "b");
}

} // namespace
