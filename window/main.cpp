/*
 * Opens the display, shows the one main form and returns the event loop's exit code.
 */
#include "desktop/ApplicationSetUp.h"
#include "desktop/DisplayConnection.h"
#include "formMain.h"

#include <QApplication>

#include <memory>

// The program reads no arguments and keeps no settings.
int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = OpenDisplay(argc, argv);
    SetUpApplication();

    // Declared after application, so destroyed before it: widgets need a live QApplication.
    auto form = std::make_unique<TMainForm>();
    MainForm = form.get();
    MainForm->show();
    const int exitCode = QApplication::exec();
    MainForm = nullptr;
    return exitCode;
}
