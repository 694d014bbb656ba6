#include "TextPrimitives.h"
#include "appearance/ImageList.h"
#include "appearance/WindowFont.h"
#include "desktop/DisplayConnection.h"
#include "desktop/ToolkitTranslation.h"
#include "dialogs/ErrorReport.h"
#include "formMain.h"

#include <QApplication>

#include <memory>

// The program reads no arguments and keeps no settings.
int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = OpenDisplay(argc, argv);
    // The name towards the desktop. No display name is set: Qt would append it to every
    // window title, and the main window's title is exactly the caption.
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setFont(WindowFont());
    InstallToolkitTranslation();
    kelvo::CaseTable();

    auto form = std::make_unique<TMainForm>();
    MainForm = form.get();
    MainForm->show();
    const int exitCode = QApplication::exec();
    MainForm = nullptr;
    return exitCode;
}
