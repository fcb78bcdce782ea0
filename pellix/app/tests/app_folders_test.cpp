// The folder rules of start-up, each as a table of what the system gives and what follows.
#include "pellix/app/AppFolders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using pellix::app::BasePaths;

// The program's own "Pellix/Vorlagen" under the installation folder wins when it exists.
// "/opt/pellix/Vorlagen" is returned both when only it exists and when nothing does.
TEST(AppFolders, ConfigurationFolderPrefersTheProgramsOwnTemplates)
{
    struct Case {
        std::set<std::string> existing;
        const char* expected;
    } const cases[] = {
        {{"/opt/pellix/Pellix/Vorlagen"}, "/opt/pellix/Pellix/Vorlagen"},
        {{"/opt/pellix/Vorlagen"}, "/opt/pellix/Vorlagen"},
        {{}, "/opt/pellix/Vorlagen"},
    };
    for (const Case& c : cases) {
        // The lambda stands in for the file system: a folder counts as existing only if its path
        // string is in the case's set, so no real disk is touched.
        const CFileName folder = pellix::app::ConfigFolder(
            "/opt/pellix", [&](const CFileName& f) { return c.existing.count(std::string(f.GetString())) > 0; });
        EXPECT_EQ(folder, c.expected);
    }
}

TEST(AppFolders, DefaultProfileLiesInThePerUserFolderOnce)
{
    struct Case {
        const char* xdgData;
        bool network;
        bool canMake;
        const char* expected;
    } const cases[] = {
        {"/home/lea/.local/share", false, true, "/home/lea/.local/share/Morvath/Pellix/LastData.pdt"},
        // Never stacked twice, however the folder is handed in.
        {"/home/lea/.local/share/Morvath/Pellix", false, true, "/home/lea/.local/share/Morvath/Pellix/LastData.pdt"},
        {"/home/lea/.local/share/Morvath/Pellix/", false, true, "/home/lea/.local/share/Morvath/Pellix/LastData.pdt"},
        // No data folder: the installation folder stands in for it.
        {"", false, true, "/opt/pellix/Morvath/Pellix/LastData.pdt"},
        // A folder that cannot be made, and network mode, use the installation folder.
        {"/home/lea/.local/share", false, false, "/opt/pellix/LastData.pdt"},
        {"/home/lea/.local/share", true, true, "/opt/pellix/LastData.pdt"},
    };
    for (const Case& c : cases) {
        CFileName asked;
        // PerUserFolder gets the XDG data folder and the installation folder. The second and third
        // cases show that a data folder already ending in "Morvath/Pellix", with or without a
        // trailing slash, is not extended again.
        const CFileName perUser = pellix::app::PerUserFolder(c.xdgData, "/opt/pellix");
        // The lambda records the folder DefaultProfilePath asks to create and answers with the
        // case's canMake. Answering false sends the profile to "/opt/pellix/LastData.pdt".
        const CFileName profile =
            pellix::app::DefaultProfilePath("/opt/pellix", perUser, c.network, [&](const CFileName& f) {
                asked = f;
                return c.canMake;
            });
        EXPECT_EQ(profile, c.expected) << c.xdgData;
        // In network mode the creation callback must never be called, so asked stays empty.
        if (c.network)
            EXPECT_TRUE(asked.IsEmpty()) << "network mode makes no folder";
    }
}

TEST(AppFolders, BasePathsFollowTheDocumentsRoot)
{
    // Only texte is preset. The DocumentPath cases check that it survives while the empty
    // documents, vorlagen and wortlisten fields are derived from the new root.
    const BasePaths before{"", "/srv/alt/Texte", "", ""};
    struct Case {
        const char* what;
        const char* documentPath;
        bool network;
        BasePaths expected;
    } const cases[] = {
        {"shared documents", "", false,
         {"/home/lea/Dokumente/Morvath/Pellix", "/home/lea/Dokumente/Morvath/Pellix/Texte",
          "/home/lea/Dokumente/Morvath/Pellix/Vorlagen/Lesetexte.book", "/home/lea/Dokumente/Morvath/Pellix/Vorlagen"}},
        {"network base", "", true,
         {"/net/pellix", "/net/pellix/Pellix/Texte", "/net/pellix/Pellix/Vorlagen/Lesetexte.book",
          "/net/pellix/Pellix/Vorlagen"}},
        // "DocumentPath" sets the root only: folders set before stay, empty ones follow it.
        {"DocumentPath", "\\\\srv\\schule\\", false,
         {"//srv/schule", "/srv/alt/Texte", "//srv/schule/Vorlagen/Lesetexte.book", "//srv/schule/Vorlagen"}},
        {"DocumentPath in network mode", "/srv/schule", true,
         {"/srv/schule", "/srv/alt/Texte", "/srv/schule/Vorlagen/Lesetexte.book", "/srv/schule/Vorlagen"}},
    };
    for (const Case& c : cases) {
        // After the document path and network flag come the network base and the shared documents
        // folder; an empty document path picks one of them by the flag. In the third case
        // "\\\\srv\\schule\\" becomes "//srv/schule": backslashes turn into slashes and the
        // trailing separator goes.
        const BasePaths p = pellix::app::DeriveBasePaths(c.documentPath, c.network, "/net/pellix",
                                                         "/home/lea/Dokumente/Morvath/Pellix", before);
        EXPECT_EQ(p.documents, c.expected.documents) << c.what;
        EXPECT_EQ(p.texte, c.expected.texte) << c.what;
        EXPECT_EQ(p.vorlagen, c.expected.vorlagen) << c.what;
        EXPECT_EQ(p.wortlisten, c.expected.wortlisten) << c.what;
    }
}

TEST(AppFolders, CodepageNamesTheLocale)
{
    struct Case {
        const char* value;
        const char* expected;
    } const cases[] = {
        {"C", "C"},
        {"", "C"},
        {"<Interface>", "de-DE"},
        {"<Interface>.UTF-8", "de-DE.UTF-8"},
        {"en_US.UTF-8", "en_US.UTF-8"},
    };
    // CodepageLocale gets the locale "de_DE". "<Interface>" is replaced by it with the underscore
    // written as a hyphen, so "<Interface>.UTF-8" gives "de-DE.UTF-8", and an empty value gives
    // "C".
    for (const Case& c : cases)
        EXPECT_EQ(pellix::app::CodepageLocale(c.value, "de_DE"), c.expected) << c.value;
}
