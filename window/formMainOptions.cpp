#include "formMain.h"

void TMainForm::CreateOptionPanel() {}
void TMainForm::CheckBox2Click() {}
void TMainForm::CheckBox4Click() {}
void TMainForm::CheckBox9Click() {}
void TMainForm::CheckBox14Click() {}
kelvo::TConvertOptions TMainForm::ReadOptions() const { return {}; }
void TMainForm::ResetOptions() {}
