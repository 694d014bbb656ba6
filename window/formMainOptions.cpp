// The option panel: its controls, the click handlers that keep them consistent, and the
// reading and resetting of the options.

#include "formMain.h"

#include "dialogs/ErrorReport.h"
#include "panel/CheckBox.h"
#include "panel/CountCheckBox.h"
#include "panel/SpinEdit.h"
#include "panel/StartStrings.h"
#include "view/DocumentView.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <array>

namespace {

// Read out without the run of spaces that makes room for a count field.
template <class TBox = TCheckBox>
TBox* NewCheckBox(QWidget* panel, const char* name, const QString& caption, QRect place)
{
    auto* box = new TBox(caption, panel);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setAccessibleName(caption.simplified());
    return box;
}

// Created after its box, so it lies above the box's caption. Wider than place where the
// font's digits need it, so that "100" shows whole.
TSpinEdit* NewCountField(QWidget* panel, const char* name, const QString& counts, QRect place, TCountCheckBox& box)
{
    auto* field = new TSpinEdit(panel);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(counts);
    field->setGeometry(place);
    field->resize(std::max(place.width(), field->FittingWidth()), place.height());
    field->setEnabled(false);
    box.PlaceField(*field);
    return field;
}

QPlainTextEdit* NewStartStringMemo(QWidget* panel)
{
    auto* memo = new QPlainTextEdit(panel);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setAccessibleName(QStringLiteral("줄 붙이기에서 제외할 시작 문자열"));
    memo->setGeometry(5, 168, 222, 50);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setTabChangesFocus(true);
    memo->setEnabled(false);
    return memo;
}

// In every colour group, so that the memo keeps it while disabled.
void SetBackground(QPlainTextEdit& memo, QPalette::ColorRole systemColour)
{
    QPalette palette = memo.palette();
    palette.setColor(QPalette::Base, QGuiApplication::palette().color(systemColour));
    memo.setPalette(palette);
}

// The joining pass's options, in the order in which CheckBox9Click treats them.
std::array<QCheckBox*, 5> JoinOptionBoxes(const TMainForm& form)
{
    return {form.CheckBox10, form.CheckBox11, form.CheckBox12, form.CheckBox13, form.CheckBox14};
}

} // namespace

void TMainForm::CreateOptionPanel()
{
    auto* leadingSpaces = NewCheckBox<TCountCheckBox>(
        Panel2, "CheckBox2", QStringLiteral("문장의 첫부분 공백          개 제거"), {5, 5, 204, 17});
    CheckBox2 = leadingSpaces;
    RxSpinEdit1 = NewCountField(
        Panel2, "RxSpinEdit1", QStringLiteral("문장의 첫부분에서 제거할 공백 개수"), {131, 4, 36, 18}, *leadingSpaces);
    auto* tabSpaces = NewCheckBox<TCountCheckBox>(
        Panel2, "CheckBox4", QStringLiteral("탭을 공백          개로 변환"), {5, 22, 172, 17});
    CheckBox4 = tabSpaces;
    RxSpinEdit2 = NewCountField(
        Panel2, "RxSpinEdit2", QStringLiteral("탭 하나를 바꿀 공백 개수"), {78, 21, 36, 18}, *tabSpaces);
    CheckBox6 = NewCheckBox(Panel2, "CheckBox6", QStringLiteral("연속된 공백,탭을 공백1개로 변환"), {5, 38, 204, 17});
    CheckBox8 = NewCheckBox(Panel2, "CheckBox8", QStringLiteral("연속된 빈줄을 1개의 빈줄로 변환"), {5, 54, 204, 17});
    CheckBox9 = NewCheckBox(Panel2, "CheckBox9", QStringLiteral("줄 붙이기"), {5, 70, 100, 17});
    CheckBox10 = NewCheckBox(Panel2, "CheckBox10", QStringLiteral("공백 시작줄 줄 붙이기 제외"), {5, 86, 172, 17});
    CheckBox11 = NewCheckBox(Panel2, "CheckBox11", QStringLiteral("숫자 시작줄 줄 붙이기 제외"), {5, 102, 171, 17});
    CheckBox12 = NewCheckBox(Panel2, "CheckBox12", QStringLiteral("기호 시작줄 줄 붙이기 제외"), {5, 118, 171, 17});
    CheckBox13 = NewCheckBox(Panel2, "CheckBox13", QStringLiteral("줄 붙일때 줄 끝에 공백추가"), {5, 134, 171, 17});
    CheckBox14 = NewCheckBox(Panel2, "CheckBox14", QStringLiteral("시작 문자열 줄붙이기 제외"), {5, 150, 172, 17});
    Memo1 = NewStartStringMemo(Panel2);
    SetBackground(*Memo1, QPalette::Button);

    CheckBox6->setEnabled(false);
    for (QCheckBox* box : JoinOptionBoxes(*this))
        box->setEnabled(false);

    const std::array<QWidget*, 13> tabOrder{CheckBox9, CheckBox6, CheckBox8, CheckBox10, CheckBox11, CheckBox12,
        CheckBox13, CheckBox2, CheckBox14, CheckBox4, RxSpinEdit2, RxSpinEdit1, Memo1};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // toggled fires inside every change of the ticked state and never for a box set to the
    // state it has; the cascades depend on both.
    ConnectReported(CheckBox2, &QCheckBox::toggled, this, &TMainForm::CheckBox2Click);
    ConnectReported(CheckBox4, &QCheckBox::toggled, this, &TMainForm::CheckBox4Click);
    ConnectReported(CheckBox9, &QCheckBox::toggled, this, &TMainForm::CheckBox9Click);
    ConnectReported(CheckBox14, &QCheckBox::toggled, this, &TMainForm::CheckBox14Click);
}

void TMainForm::CheckBox2Click()
{
    RxSpinEdit1->setEnabled(CheckBox2->isChecked());
}

void TMainForm::CheckBox4Click()
{
    RxSpinEdit2->setEnabled(CheckBox4->isChecked());
}

void TMainForm::CheckBox9Click()
{
    const bool on = CheckBox9->isChecked();
    for (QCheckBox* box : JoinOptionBoxes(*this))
        box->setEnabled(on);
    for (QCheckBox* box : JoinOptionBoxes(*this))
        box->setChecked(false);
}

void TMainForm::CheckBox14Click()
{
    const bool on = CheckBox14->isChecked();
    Memo1->setEnabled(on);
    if (!on)
        Memo1->clear();
    SetBackground(*Memo1, on ? QPalette::Base : QPalette::Button);
}

kelvo::TConvertOptions TMainForm::ReadOptions() const
{
    kelvo::TConvertOptions options;
    options.RemoveLeadingSpaces = CheckBox2->isChecked();
    options.LeadingSpaceCount = kelvo::ValueToCount(RxSpinEdit1->Value());
    options.ExpandTabs = CheckBox4->isChecked();
    options.TabSpaceCount = kelvo::ValueToCount(RxSpinEdit2->Value());
    options.CollapseBlankLines = CheckBox8->isChecked();
    options.JoinLines = CheckBox9->isChecked();
    options.JoinSkipSpaceStart = CheckBox10->isChecked();
    options.JoinSkipDigitStart = CheckBox11->isChecked();
    options.JoinSkipSymbolStart = CheckBox12->isChecked();
    options.JoinAddSpace = CheckBox13->isChecked();
    options.JoinSkipPrefixes = CheckBox14->isChecked();
    // In the source document's encoding, so that they compare with its bytes.
    options.SkipPrefixes = EncodeStartStrings(ShownLines(*Memo1), RxRichEdit1->Format().encoding);
    return options;
}

void TMainForm::ResetOptions()
{
    // Each box that was ticked runs its handler before the next one is unticked.
    for (QCheckBox* box : {CheckBox2, CheckBox4, CheckBox6, CheckBox8, CheckBox9, CheckBox10, CheckBox11, CheckBox12,
             CheckBox13, CheckBox14})
        box->setChecked(false);
    RxSpinEdit1->SetValue(0);
    RxSpinEdit2->SetValue(0);
    Memo1->clear();
    for (QCheckBox* box : JoinOptionBoxes(*this))
        box->setEnabled(false);
    Memo1->setEnabled(false);
}
