// The English table names every text of core's resources, keeps the German's placeholders and
// leaves the file-format texts alone (the check itself: TranslationTableCheck.h).
#include "core/tests/TranslationTableCheck.h"

namespace {

TEST(TranslationTables, EveryResourceTextHasAnEnglishEntry)
{
    translation_check::CheckEnglishTable(
        std::filesystem::path(CORE_TEST_DATA).parent_path().parent_path().parent_path() / "data");
}

} // namespace
