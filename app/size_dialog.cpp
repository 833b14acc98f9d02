#include "app/size_dialog.h"

#include "i18n/translator.h"
#include "platform/framework/message_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CSizeDialog::CSizeDialog(QWidget* parent) : CDialog(IDD_SIZE_DIALOG, parent) {}

void CSizeDialog::CreateControls() {
    setWindowTitle(QStringLiteral("Custom Size"));
    auto* layout = new QGridLayout(this);
    auto* width = AddControl(IDC_EDIT1, new QLineEdit);
    auto* height = AddControl(IDC_EDIT2, new QLineEdit);
    layout->addWidget(width, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("X")), 0, 1, Qt::AlignCenter);
    layout->addWidget(height, 0, 2);
    layout->addWidget(AddButton(IDOK, QStringLiteral("OK"), true), 1, 0);
    layout->addWidget(AddButton(IDCANCEL, QStringLiteral("Cancel")), 1, 2);
}

bool CSizeDialog::OnInitDialog() {
    CTranslator* translator = g_pTranslator ? g_pTranslator : GetTranslator();
    if (translator)
        translator->TranslateDialog(this, int(IDD_SIZE_DIALOG));
    return CDialog::OnInitDialog();
}

bool CSizeDialog::DoDataExchange(bool save) {
    if (!save) {
        SetDlgItemText(IDC_EDIT1, QString::number(customWidth));
        SetDlgItemText(IDC_EDIT2, QString::number(customHeight));
        return true;
    }
    return TakeNumber(IDC_EDIT1, customWidth) && TakeNumber(IDC_EDIT2, customHeight);
}

bool CSizeDialog::TakeNumber(UINT id, std::uint32_t& value) {
    const QString text = GetDlgItemText(id).trimmed();
    bool isNumber = !text.isEmpty();
    for (QChar c : text)
        isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    QWidget* field = GetDlgItem(id);
    if (!isNumber) {
        AfxMessageBox(QStringLiteral("Enter a positive integer."), MB_OK | MB_ICONEXCLAMATION);
        if (field)
            field->setFocus();
        return false;
    }
    bool fits = false;
    const qulonglong number = text.toULongLong(&fits);
    if (!fits || number < kMinSize || number > kMaxSize) {
        AfxMessageBox(QStringLiteral("Enter an integer between %1 and %2.").arg(kMinSize).arg(kMaxSize),
                      MB_OK | MB_ICONEXCLAMATION);
        if (field)
            field->setFocus();
        return false;
    }
    value = std::uint32_t(number);
    return true;
}
