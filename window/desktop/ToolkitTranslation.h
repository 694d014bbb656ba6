#pragma once
// The toolkit's own texts (the file dialogs' buttons, labels and questions, the standard
// buttons of message boxes, edit menus) in the language of the user's locale. The program's
// own texts are written as they are shown and are never translated.

#include <QLocale>

// Loads and installs the toolkit's base translation for locale from the toolkit's
// translation folder; false when there is none for that locale (the texts stay English).
bool InstallToolkitTranslation(const QLocale& locale = QLocale());
