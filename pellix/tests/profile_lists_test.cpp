// The lists the profile owns: merge by name, positions, the recycle bin and its records.
#include "pellix/tests/ProfileFixture.h"

namespace {

// Prop sets only the name and the font points, so a test can tell from the points which list's
// copy of an entry survived.
CTextProp Prop(const char* name, int points)
{
    CTextProp p;
    p.m_Name = name;
    p.nFontPoints = points;
    return p;
}

// Names walks the list from head to tail with GetNext and turns each element into its name through
// pellix::profile::NameOf, so that the order of a list can be compared as one vector.
template <class List>
std::vector<std::string> Names(const List& list)
{
    std::vector<std::string> out;
    for (POSITION p = list.GetHeadPosition(); p;)
        out.emplace_back(pellix::profile::NameOf(*list.Element(list.GetNext(p))).GetString());
    return out;
}

// Named gives a default-built T with only m_strName set, which is all MergeByName and FindByName
// compare.
template <class T>
T Named(const char* name)
{
    T t;
    t.m_strName = name;
    return t;
}

} // namespace

// MergeByName takes the defaults' names and order. An entry found in both keeps the learner's
// values, an entry only in the defaults comes in as a copy, and an entry only in the learner's
// list is dropped.
TEST(ProfileLists, MergeByNameKeepsTheLearnersEntriesOfTheDefaultsOnly)
{
    CTextPropList learner;
    learner.AddCopy(Prop("A", 1));
    learner.AddCopy(Prop("B", 2));
    CTextPropList defaults;
    defaults.AddCopy(Prop("B", 20));
    defaults.AddCopy(Prop("C", 30));
    defaults.AddCopy(Prop("b", 40)); // names compare exactly
    learner.MergeByName(defaults);
    // Traced: A is not among the defaults and goes; B keeps the learner's 2 points; C and b come
    // from the defaults with 30 and 40, in the defaults' order.
    EXPECT_EQ(Names(learner), (std::vector<std::string>{"B", "C", "b"}));
    POSITION p = learner.GetHeadPosition();
    EXPECT_EQ(learner.Element(learner.GetNext(p))->nFontPoints, 2);
    EXPECT_EQ(learner.Element(learner.GetNext(p))->nFontPoints, 30);
    EXPECT_EQ(learner.Element(learner.GetNext(p))->nFontPoints, 40);
    // Copies: the defaults stay the defaults'.
    EXPECT_NE(learner.GetHead(), defaults.GetHead());

    // The exercise settings merge the same way, keyed by m_strName.
    CDiagprpList settings;
    settings.AddCopy(Named<CEinstellungenDialog>("A"));
    settings.AddCopy(Named<CEinstellungenDialog>("B"));
    CDiagprpList settingDefaults;
    settingDefaults.AddCopy(Named<CEinstellungenDialog>("B"));
    settingDefaults.AddCopy(Named<CEinstellungenDialog>("C"));
    settings.MergeByName(settingDefaults);
    EXPECT_EQ(Names(settings), (std::vector<std::string>{"B", "C"}));
}

TEST(ProfileLists, CopiesSwapsAndStalePositions)
{
    CTextPropList list;
    const POSITION a = list.AddCopy(Prop("A", 1));
    const POSITION b = list.AddCopy(Prop("B", 2));
    // The swap exchanges the elements, not the nodes: a stays the head and b the tail, so b has no
    // next node and a has no previous one, and both calls fail.
    EXPECT_TRUE(list.SwapWithNext(a));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(list.SwapWithNext(b));
    EXPECT_FALSE(list.SwapWithPrevious(a));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { list.Swap(nullptr, a); }));

    // The assignment first drops the list's own "alt" entry; equal names but different heads show
    // that the elements were copied.
    CTextPropList copy;
    copy.AddCopy(Prop("alt", 0));
    copy = list;
    EXPECT_EQ(Names(copy), Names(list));
    EXPECT_NE(copy.GetHead(), list.GetHead());

    // A position taken before the list was rebuilt is no longer one of its nodes.
    EXPECT_TRUE(list.Contains(a));
    list = copy;
    EXPECT_FALSE(list.Contains(a));
    // Contains is FALSE for null and for a node that belongs to another list.
    EXPECT_FALSE(list.Contains(nullptr));
    EXPECT_FALSE(list.Contains(copy.GetHeadPosition()));
    // IsValidPosition goes by the node, not by what it holds: after RemoveAllAndDelete, a new
    // entry named A does not make the old position valid again.
    CDiagprpList settings;
    const POSITION s = settings.AddCopy(Named<CEinstellungenDialog>("A"));
    EXPECT_TRUE(settings.IsValidPosition(s));
    settings.RemoveAllAndDelete();
    settings.AddCopy(Named<CEinstellungenDialog>("A"));
    EXPECT_FALSE(settings.IsValidPosition(s));
}

TEST(ProfileLists, WordListsAreFoundByExactNameFirst)
{
    CWrdListList lists;
    const POSITION lower = lists.AddCopy(Named<CWordListItem>("tiere"));
    const POSITION upper = lists.AddCopy(Named<CWordListItem>("Tiere"));
    // An exact-case match wins even though "tiere" comes first in the list; "TIERE" has no exact
    // match, so the first case-insensitive one in list order, lower, is returned.
    EXPECT_EQ(lists.FindByName("Tiere", TRUE), upper);
    EXPECT_EQ(lists.FindByName("TIERE", TRUE), lower);
    // With upper as the third argument, "TIERE" yields upper instead of the earlier lower.
    EXPECT_EQ(lists.FindByName("TIERE", TRUE, upper), upper);
    EXPECT_EQ(lists.FindByName("Tiere", FALSE), nullptr);
    EXPECT_EQ(lists.FindByName("Autos", TRUE), nullptr);
    lists.RemoveAtAndDelete(lower);
    EXPECT_EQ(lists.GetCount(), 1);
}

// Before each add, a bin already holding 51 entries loses its oldest. Traced: the 52nd add drops
// K1, so the count stays 51 and the head becomes K2.
TEST_F(ProfileTest, TheBinKeepsFiftyEntriesBeforeAnAdd)
{
    CTrashList bin;
    CTextContents chapter;
    for (int i = 1; i <= 52; ++i) {
        chapter.m_Titel.Format("K%d", i);
        const POSITION pos = bin.AddText(chapter, "Vorlagen", "Texte");
        EXPECT_EQ(bin.GetInfo(pos)->m_strName, chapter.m_Titel);
        if (i == 51) {
            EXPECT_EQ(bin.GetEntryCount(), 51);
            EXPECT_EQ(bin.GetInfo(bin.GetHeadPosition())->m_strName, "K1");
        }
    }
    EXPECT_EQ(bin.GetEntryCount(), 51);
    EXPECT_EQ(bin.GetInfo(bin.GetHeadPosition())->m_strName, "K2");
    POSITION last = bin.GetLastEntryPosition();
    EXPECT_EQ(bin.GetInfo(last)->m_strName, "K52");
    EXPECT_EQ(bin.GetPrevInfo(last)->m_strName, "K51");
    // GetNextInfo steps over a whole entry, so the walk counts entries, not list nodes.
    POSITION walk = bin.GetHeadPosition();
    int seen = 0;
    while (walk) {
        bin.GetNextInfo(walk);
        ++seen;
    }
    EXPECT_EQ(seen, 51);
    const CDeletedObj* info = bin.GetInfo(bin.GetHeadPosition());
    // AddText fills in the record's defaults: German, rights needed, a list index, and the origin
    // that was passed.
    EXPECT_EQ(info->m_nLanguage, LANGUAGE_GERMAN);
    EXPECT_EQ(info->m_bNeedsRights, 1);
    EXPECT_EQ(info->m_bNoListIndex, 0);
    EXPECT_EQ(info->m_strOrigin, "Vorlagen");

    // A null position, or an object without its record, is a programming error.
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { bin.GetInfo(nullptr); }));
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { bin.RemoveEntry(nullptr); }));
    // An entry spans more than one node; the node GetNext reaches from the head is not a position
    // GetInfo accepts.
    POSITION record = bin.GetHeadPosition();
    bin.GetNext(record);
    EXPECT_TRUE(Throws<CInvalidArgException>([&] { bin.GetInfo(record); }));
    // One entry from the front and one from the end: 51 - 2 = 49.
    bin.RemoveEntry(bin.GetHeadPosition());
    bin.RemoveLastEntry();
    EXPECT_EQ(bin.GetEntryCount(), 49);
    bin.RemoveAllAndDelete();
    // Removing from an empty bin does not throw, and an empty bin has no last entry.
    bin.RemoveFirstEntry();
    EXPECT_EQ(bin.GetLastEntryPosition(), nullptr);
}

TEST(ProfileLists, DeletedRecordsOfBothVersions)
{
    CDeletedObj written;
    written.m_strTreePath = "Eigene Texte/Buch";
    written.m_strOrigin = "/vorlagen";
    written.m_strName = "Kapitel";
    written.m_dtDeleted = COleDateTime(2024, 5, 6, 7, 8, 9);
    written.m_bNeedsRights = 0;
    written.m_bNoListIndex = 1;
    written.m_nLanguage = 23;
    const std::string bytes = ObjectBytes(written);
    // The record starts with a four-byte version, 2 for what is written now, and ends with the
    // language byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.back(), 23);

    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        BYTE language;
    };
    // A version 1 record is the version 2 bytes without the trailing language byte; read back, its
    // language is 7 and not the 23 that was written.
    std::string version1 = bytes.substr(0, bytes.size() - 1);
    version1[0] = 1;
    std::string version3 = bytes;
    version3[0] = 3;
    std::string version0 = bytes;
    version0[0] = 0;
    // Versions above 2 and version 0 are refused with a CArchiveException rather than read.
    for (const Case& c : {Case{"version 2", bytes, true, 23}, Case{"version 1", version1, true, 7},
                          Case{"version 3", version3, false, 0}, Case{"version 0", version0, false, 0}}) {
        SCOPED_TRACE(c.name);
        // CMemFile takes a non-const buffer, so the string's data is cast for a load-only archive.
        CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(c.bytes.data())), static_cast<UINT>(c.bytes.size()));
        CArchive ar(&file, CArchive::load);
        CDeletedObj read;
        if (!c.ok) {
            EXPECT_TRUE(Throws<CArchiveException>([&] { read.Serialize(ar); }));
            continue;
        }
        read.Serialize(ar);
        EXPECT_EQ(read.m_strTreePath, written.m_strTreePath);
        EXPECT_EQ(read.m_strOrigin, written.m_strOrigin);
        EXPECT_EQ(read.m_strName, written.m_strName);
        EXPECT_EQ(read.m_dtDeleted, written.m_dtDeleted);
        EXPECT_EQ(read.m_bNeedsRights, 0);
        EXPECT_EQ(read.m_bNoListIndex, 1);
        EXPECT_EQ(read.m_nLanguage, c.language);
    }
}
