#include "core/classes/app/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <string>

namespace pellix::core {

namespace {

// The one catalogue this program installs and its name; a language change replaces it.
struct InstalledCatalogue {
    std::unique_ptr<QTranslator> translator;
    std::string name;
};

InstalledCatalogue& Installed()
{
    static InstalledCatalogue installed;
    return installed;
}

// The toolkit's catalogue of a language; none for English, whose texts Qt has already.
std::string ToolkitCatalogue(LANGUAGES_TYPE lang)
{
    switch (lang) {
    case LANGUAGE_GERMAN_NEUTRAL:
    case LANGUAGE_GERMAN:
    case LANGUAGE_SWISS_GERMAN: return "qtbase_de";
    case LANGUAGE_SPANISH: return "qtbase_es";
    case LANGUAGE_ITALIAN: return "qtbase_it";
    case LANGUAGE_PORTUGUESE: return "qtbase_pt_BR";
    default: return {};
    }
}

} // namespace

bool InstallToolkitTranslation(LANGUAGES_TYPE lang)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    InstalledCatalogue& installed = Installed();
    const std::string name = ToolkitCatalogue(lang);
    // The same catalogue again (every start sets the language it read): nothing to reload, and
    // no language-change event for every widget.
    if (installed.translator && installed.name == name)
        return true;
    if (installed.translator) {
        QCoreApplication::removeTranslator(installed.translator.get());
        installed.translator.reset();
        installed.name.clear();
    }
    if (name.empty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromStdString(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed.translator = std::move(translator);
    installed.name = name;
    return true;
}

} // namespace pellix::core
