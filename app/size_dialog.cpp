/*
 * The Custom Size dialog shows the width and height fields side by side with an X between them,
 * and OK and Cancel below; both fields start with the size it was given. OK passes each field
 * through TakeNumber, width first, and stores both values only when both pass. On a refusal the
 * dialog stays open with focus on the field at fault. Its texts are tagged under one section and
 * retranslated when it is built and on every language change.
 */
#include "app/size_dialog.h"

#include "i18n/text_tags.h"
#include "platform/modal/prompts.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr char kSection[] = "SIZE_DIALOG";

} // namespace

CSizeDialog::CSizeDialog(std::uint32_t width, std::uint32_t height, QWidget* parent)
    : QDialog(parent), m_pWidth(new QLineEdit(QString::number(width))),
      m_pHeight(new QLineEdit(QString::number(height))), m_width(width), m_height(height) {
    setWindowTitle(QStringLiteral("Custom Size"));
    TagText(this, kSection, "CAPTION");
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pWidth, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("X")), 0, 1, Qt::AlignCenter);
    layout->addWidget(m_pHeight, 0, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    TagText(ok, kSection, "OK");
    connect(ok, &QPushButton::clicked, this, &CSizeDialog::accept);
    layout->addWidget(ok, 1, 0);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    TagText(cancel, kSection, "CANCEL");
    connect(cancel, &QPushButton::clicked, this, &CSizeDialog::reject);
    layout->addWidget(cancel, 1, 2);
    RetranslateTexts(this);
}

void CSizeDialog::accept() {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The || stops at the first failing field, so the height is not checked and only one warning
    // appears. On a refusal the stored size keeps its earlier value.
    if (!TakeNumber(m_pWidth, width) || !TakeNumber(m_pHeight, height))
        return;
    m_width = width;
    m_height = height;
    QDialog::accept();
}

void CSizeDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateTexts(this);
    QDialog::changeEvent(event);
}

bool CSizeDialog::TakeNumber(QLineEdit* field, std::uint32_t& value) {
    const QString text = field->text().trimmed();
    // Only ASCII digits pass, and an empty field fails after trimming, so "-5", "1 0" and "2.5"
    // all get the first message.
    bool isNumber = !text.isEmpty();
    for (QChar c : text)
        isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!isNumber) {
        AskUser(QStringLiteral("Enter a positive integer."), QMessageBox::Ok, QMessageBox::Warning);
        field->setFocus();
        return false;
    }
    bool fits = false;
    // Digits too long for 64 bits clear fits. "0" passes the digit test but is below kMinSize, and
    // "40000" is above kMaxSize.
    const qulonglong number = text.toULongLong(&fits);
    if (!fits || number < kMinSize || number > kMaxSize) {
        AskUser(QStringLiteral("Enter an integer between %1 and %2.").arg(kMinSize).arg(kMaxSize), QMessageBox::Ok,
                QMessageBox::Warning);
        field->setFocus();
        return false;
    }
    // The range check keeps number at or below 32768, so the narrowing loses nothing.
    value = std::uint32_t(number);
    return true;
}
