#include "desktop/ApplicationSetUp.h"

#include "appearance/ImageList.h"
#include "appearance/ReadableStyle.h"
#include "appearance/WindowFont.h"
#include "desktop/ToolkitTranslation.h"
#include "dialogs/ErrorReport.h"

#include <QApplication>

void SetUpApplication()
{
    // No display name is set: Qt would append it to every window title, and the main
    // window's title is exactly the caption.
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setFont(WindowFont());
    QApplication::setStyle(new TReadableStyle);
    InstallToolkitTranslation();
}
