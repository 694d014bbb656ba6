#include "formMain.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {}
TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {}
void TMainForm::CheckBox112Click() {}
void TMainForm::ToolButton6Click() { N7Click(); }
void TMainForm::ToolButton7Click() {}
void TMainForm::N2Click() { ToolButton4Click(); }
void TMainForm::N3Click() { ToolButton1Click(); }
void TMainForm::N9Click() { ToolButton2Click(); }
void TMainForm::C1Click() { ToolButton3Click(); }
void TMainForm::N6Click() {}
void TMainForm::N7Click() {}
