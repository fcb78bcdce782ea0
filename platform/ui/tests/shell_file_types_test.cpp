#include "platform/ui/ShellFileTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellFileTypes, TypesOfTheDesktopEntryGroupAndWhichTheSystemLacks)
{
    const QString entry = QStringLiteral(
        "[Desktop Entry]\n"
        "Name=Pellix\n"
        "MimeType=application/x-pellix-homework; text/plain;;\n"
        "[Desktop Action Print]\n"
        "MimeType=application/x-other\n");
    const QStringList types = pellix::ui::DesktopEntryMimeTypes(entry);
    EXPECT_EQ(types, (QStringList{"application/x-pellix-homework", "text/plain"}));
    EXPECT_TRUE(pellix::ui::DesktopEntryMimeTypes(QStringLiteral("[Other]\nMimeType=text/plain\n")).isEmpty());
    EXPECT_EQ(pellix::ui::UnknownMimeTypes({"text/plain", "application/x-pellix-not-a-type"}),
              QStringList{"application/x-pellix-not-a-type"});
}

} // namespace
