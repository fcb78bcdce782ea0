// When the rename dialog offers OK, and where a renamed word list would go.
#include "pellix/dialogs/RenameRule.h"

#include <gtest/gtest.h>

using namespace pellix::dialogs;

TEST(RenameRule, NewNameAcceptable)
{
    struct Case {
        const char* oldName;
        const char* newName;
        bool exists;
        bool ok;
    } cases[] = {
        {"Tiere", "Pflanzen", false, true},
        {"Tiere", "Pflanzen", true, false},   // a list of that name is there already
        {"Tiere", "", false, false},
        {"Tiere", "   ", false, false},       // blanks only are no name
        {"Tiere", "tiere", true, true},       // own name in other capitals: its own file
        {"Tiere", " TIERE ", true, true},     // trimmed first
        {"Äpfel", "äpfel", true, true},       // accented capitals fold too
        {"Tiere", "Tiere 2", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewNameAcceptable(pellix::FromUtf8(c.oldName), pellix::FromUtf8(c.newName), c.exists), c.ok)
            << c.oldName << " -> '" << c.newName << "' exists " << c.exists;
}

TEST(RenameRule, WithinLimit)
{
    const CString twentyFive('a', 25), twentySix('a', 26);
    EXPECT_TRUE(WithinLimit(twentyFive, 25));
    EXPECT_FALSE(WithinLimit(twentySix, 25));
    // Folders have no limit.
    EXPECT_TRUE(WithinLimit(CString('a', 200), 0));
}

TEST(RenameRule, NewListPathIsInTheListFolder)
{
    EXPECT_STREQ(NewListPath("/docs/Wortlisten/de_DE", "  Tiere ", ".wrdlst").GetString(),
                 "/docs/Wortlisten/de_DE/Tiere.wrdlst");
    EXPECT_STREQ(NewListPath("/docs/Wortlisten/de_DE/", "Tiere", ".wrdlst").GetString(),
                 "/docs/Wortlisten/de_DE/Tiere.wrdlst");
}
