#include "formMain.h"

void TMainForm::CreateDocumentDialogs() {}
void TMainForm::ToolButton4Click() {}
void TMainForm::ToolButton1Click() {}
void TMainForm::ToolButton3Click() {}
void TMainForm::ToolButton2Click() {}
