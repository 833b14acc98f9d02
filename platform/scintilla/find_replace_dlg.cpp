/*
 * Builds the modeless Find or Replace dialog in code. Each text widget is tagged with an object
 * name and a language key, so RetranslateTexts can replace its text when the dialog is built,
 * shown or its language changes. Button clicks are forwarded to the owner view's OnFindNext,
 * OnReplaceSel or OnReplaceAll with the dialog itself. The view then reads the text and options
 * back through the getters, and SearchFlags turns the check boxes into Scintilla flags. In Replace
 * mode the direction is fixed to down. The owner is held by a QPointer, so after the view is
 * destroyed the buttons do nothing.
 */
#include "platform/scintilla/find_replace_dlg.h"

#include "i18n/text_tags.h"
#include "platform/scintilla/scintilla_ctrl.h"
#include "platform/scintilla/scintilla_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CScintillaFindReplaceDlg::CScintillaFindReplaceDlg(bool findOnly, QWidget* parent)
    : QDialog(parent), m_bFindOnly(findOnly) {
    const char* section = findOnly ? "SCINTILLA_FINDDLGORD" : "SCINTILLA_REPLACEDLGORD";
    // The widget's English text is the one it has now; the language files translate it under the key.
    const auto tag = [section](QWidget* widget, const char* name, const char* key) {
        widget->setObjectName(QLatin1String(name));
        TagText(widget, section, key);
    };
    setWindowTitle(findOnly ? QStringLiteral("Find") : QStringLiteral("Replace"));
    TagText(this, section, "CAPTION");
    setModal(false);

    auto* grid = new QGridLayout(this);
    // The label is the field's buddy, so its & mnemonic moves focus to the field.
    auto addField = [&](const QString& text, const char* name, const char* key, QLineEdit* field, int row) {
        auto* label = new QLabel(text, this);
        tag(label, name, key);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    m_pFindWhat = new QLineEdit(this);
    addField(QStringLiteral("Fi&nd what:"), "findWhatLabel", "FIND_WHAT", m_pFindWhat, 0);
    // Counts the field rows. The options and the direction go on the row after the fields, and the
    // buttons span all the rows.
    int row = 1;
    if (!findOnly) {
        m_pReplaceWith = new QLineEdit(this);
        addField(QStringLiteral("Re&place with:"), "replaceWithLabel", "REPLACE_WITH", m_pReplaceWith, row);
        ++row;
    }

    auto* options = new QVBoxLayout;
    auto addCheck = [&](const QString& text, const char* name, const char* key) {
        auto* check = new QCheckBox(text, this);
        tag(check, name, key);
        options->addWidget(check);
        return check;
    };
    m_pWholeWord = addCheck(QStringLiteral("Match &whole word only"), "wholeWord", "MATCH_WHOLE_WORD");
    m_pMatchCase = addCheck(QStringLiteral("Match &case"), "matchCase", "MATCH_CASE");
    m_pRegExp = addCheck(QStringLiteral("Regular &expression"), "regularExpression", "REGULAR_EXPRESSION");
    grid->addLayout(options, row, 0);

    // Replace always searches down, as the replaced text is left behind.
    m_pUp = new QRadioButton(QStringLiteral("&Up"), this);
    // Both radio buttons exist in either mode, so SetOptions never meets a null pointer; Down
    // starts checked.
    m_pDown = new QRadioButton(QStringLiteral("&Down"), this);
    m_pDown->setChecked(true);
    if (findOnly) {
        auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
        tag(direction, "direction", "DIRECTION");
        tag(m_pUp, "up", "SEARCH_UP");
        tag(m_pDown, "down", "SEARCH_DOWN");
        auto* directionLayout = new QHBoxLayout(direction);
        directionLayout->addWidget(m_pUp);
        directionLayout->addWidget(m_pDown);
        grid->addWidget(direction, row, 1);
    } else {
        // Never shown: the direction is always down.
        m_pUp->hide();
        m_pDown->hide();
    }

    auto* buttons = new QVBoxLayout;
    auto addButton = [&](const QString& text, const char* name, const char* key,
                         void (CScintillaFindReplaceDlg::*action)()) {
        auto* button = new QPushButton(text, this);
        tag(button, name, key);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    // The default button, so Enter in a field runs Find Next; its text is translated under the key
    // "OK".
    addButton(QStringLiteral("&Find Next"), "findNext", "OK", &CScintillaFindReplaceDlg::FindNext)
        ->setDefault(true);
    if (!findOnly) {
        addButton(QStringLiteral("&Replace"), "replace", "REPLACE", &CScintillaFindReplaceDlg::Replace);
        addButton(QStringLiteral("Replace &All"), "replaceAll", "REPLACE_ALL",
                  &CScintillaFindReplaceDlg::ReplaceAll);
    }
    // Cancel only hides the dialog, so the next Find or Replace finds it with its text and options
    // kept.
    addButton(QStringLiteral("Cancel"), "cancel", "CANCEL", &QDialog::hide);
    buttons->addStretch();
    // The column spans row + 1 rows: rows 0 to 1 in Find mode and rows 0 to 2 in Replace mode.
    grid->addLayout(buttons, 0, 2, row + 1, 1);
    // Runs after every widget is tagged, so the current language applies from the start.
    RetranslateTexts(this);
}

void CScintillaFindReplaceDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateTexts(this);
    QDialog::changeEvent(event);
}

void CScintillaFindReplaceDlg::showEvent(QShowEvent* event) {
    // A hidden dialog may have missed a change of language.
    RetranslateTexts(this);
    QDialog::showEvent(event);
}

void CScintillaFindReplaceDlg::SetOwner(CScintillaView* view) {
    m_pOwnerWidget = view;
}

CScintillaView* CScintillaFindReplaceDlg::GetOwner() const {
    // The pointer is stored as a QWidget and written only by SetOwner, which takes a
    // CScintillaView.
    return static_cast<CScintillaView*>(m_pOwnerWidget.data());
}

QString CScintillaFindReplaceDlg::GetFindString() const {
    return m_pFindWhat->text();
}
void CScintillaFindReplaceDlg::SetFindString(const QString& text) {
    m_pFindWhat->setText(text);
    // Selecting the text lets the user type over the proposed search text at once.
    m_pFindWhat->selectAll();
}
QString CScintillaFindReplaceDlg::GetReplaceString() const {
    // In Find mode there is no field, so the text reads as empty and SetReplaceString does
    // nothing.
    return m_pReplaceWith ? m_pReplaceWith->text() : QString();
}
void CScintillaFindReplaceDlg::SetReplaceString(const QString& text) {
    if (m_pReplaceWith)
        m_pReplaceWith->setText(text);
}
bool CScintillaFindReplaceDlg::MatchCase() const {
    return m_pMatchCase->isChecked();
}
bool CScintillaFindReplaceDlg::MatchWholeWord() const {
    return m_pWholeWord->isChecked();
}
bool CScintillaFindReplaceDlg::RegularExpression() const {
    return m_pRegExp->isChecked();
}
bool CScintillaFindReplaceDlg::SearchDown() const {
    // In Replace mode the result is always true, whatever state the hidden radio buttons are in.
    return !m_bFindOnly || m_pDown->isChecked();
}

void CScintillaFindReplaceDlg::SetOptions(bool matchCase, bool wholeWord, bool regularExpression, bool down) {
    m_pMatchCase->setChecked(matchCase);
    m_pWholeWord->setChecked(wholeWord);
    m_pRegExp->setChecked(regularExpression);
    (down ? m_pDown : m_pUp)->setChecked(true);
}

int CScintillaFindReplaceDlg::SearchFlags() const {
    int flags = 0;
    if (MatchCase())
        flags |= CScintillaCtrl::SCFIND_MATCHCASE;
    if (MatchWholeWord())
        flags |= CScintillaCtrl::SCFIND_WHOLEWORD;
    if (RegularExpression())
        flags |= CScintillaCtrl::SCFIND_REGEXP | CScintillaCtrl::SCFIND_POSIX;
    return flags;
}

// With no owner, or after the owner is destroyed, the button does nothing.
void CScintillaFindReplaceDlg::FindNext() {
    if (CScintillaView* view = GetOwner())
        view->OnFindNext(*this);
}

void CScintillaFindReplaceDlg::Replace() {
    if (CScintillaView* view = GetOwner())
        view->OnReplaceSel(*this);
}

void CScintillaFindReplaceDlg::ReplaceAll() {
    if (CScintillaView* view = GetOwner())
        view->OnReplaceAll(*this);
}
