#pragma once
// The application object, made only where a display can be opened. Where none can, the
// toolkit would print several lines and abort with a core dump; instead the program says so
// in one line on standard error and ends with exit status 1.

#include <QApplication>

#include <memory>

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv);
