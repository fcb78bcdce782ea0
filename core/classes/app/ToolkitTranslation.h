#pragma once
// Qt's own windows (the print and preview dialogs, the file, colour and font choosers, the
// standard buttons) speak the interface language too: the toolkit's catalogues as the system
// ships them (Debian: qt6-translations-l10n) are installed for it.
#include "core/classes/app/Languages.h"

namespace pellix::core {

// Replaces the catalogue in force by the language's; none for English or when the system lacks
// it (Qt's English then). Returns whether a catalogue is in force now. Needs the application
// object of the toolkit; without one nothing happens.
bool InstallToolkitTranslation(LANGUAGES_TYPE lang);

} // namespace pellix::core
