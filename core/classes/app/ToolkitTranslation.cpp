#include "core/classes/app/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <string>

namespace pellix::core {

namespace {

// The one catalogue this program installs; a language change replaces it.
std::unique_ptr<QTranslator>& Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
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
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const std::string name = ToolkitCatalogue(lang);
    if (name.empty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromStdString(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace pellix::core
