#include "platform/scintilla/find_replace_dlg.h"

#include "platform/framework/controls.h"
#include "platform/scintilla/scintilla_ctrl.h"
#include "platform/scintilla/scintilla_view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CScintillaFindReplaceDlg::CScintillaFindReplaceDlg(bool findOnly, QWidget* parent)
    : QDialog(parent), CWnd(this), m_bFindOnly(findOnly) {
    SetDlgCtrlID(findOnly ? IDD_FIND : IDD_REPLACE);
    setWindowTitle(findOnly ? tr("Find") : tr("Replace"));
    setModal(false);

    auto* grid = new QGridLayout(this);
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    m_pFindWhat = new QLineEdit(this);
    SetControlId(m_pFindWhat, IDC_FIND_WHAT);
    findLabel->setBuddy(m_pFindWhat);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_pFindWhat, 0, 1);
    int row = 1;
    if (!findOnly) {
        auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
        m_pReplaceWith = new QLineEdit(this);
        SetControlId(m_pReplaceWith, IDC_REPLACE_WITH);
        replaceLabel->setBuddy(m_pReplaceWith);
        grid->addWidget(replaceLabel, row, 0);
        grid->addWidget(m_pReplaceWith, row, 1);
        ++row;
    }

    auto* options = new QVBoxLayout;
    m_pWholeWord = new QCheckBox(tr("Match &whole word only"), this);
    m_pMatchCase = new QCheckBox(tr("Match &case"), this);
    m_pRegExp = new QCheckBox(tr("Regular &expression"), this);
    SetControlId(m_pWholeWord, IDC_WHOLE_WORD);
    SetControlId(m_pMatchCase, IDC_MATCH_CASE);
    SetControlId(m_pRegExp, IDC_REGEXP);
    options->addWidget(m_pWholeWord);
    options->addWidget(m_pMatchCase);
    options->addWidget(m_pRegExp);
    grid->addLayout(options, row, 0);

    // Replace always searches down, as the replaced text is left behind.
    m_pUp = new QRadioButton(tr("&Up"), this);
    m_pDown = new QRadioButton(tr("&Down"), this);
    SetControlId(m_pUp, IDC_UP);
    SetControlId(m_pDown, IDC_DOWN);
    m_pDown->setChecked(true);
    if (findOnly) {
        auto* direction = new QGroupBox(tr("Direction"), this);
        auto* directionLayout = new QHBoxLayout(direction);
        directionLayout->addWidget(m_pUp);
        directionLayout->addWidget(m_pDown);
        grid->addWidget(direction, row, 1);
    } else {
        m_pUp->hide();
        m_pDown->hide();
    }

    auto* buttons = new QVBoxLayout;
    auto addButton = [&](UINT id, const QString& text, void (CScintillaFindReplaceDlg::*action)()) {
        auto* button = new QPushButton(text, this);
        SetControlId(button, id);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    addButton(IDOK, tr("&Find Next"), &CScintillaFindReplaceDlg::FindNext)->setDefault(true);
    if (!findOnly) {
        addButton(IDC_REPLACE, tr("&Replace"), &CScintillaFindReplaceDlg::Replace);
        addButton(IDC_REPLACE_ALL, tr("Replace &All"), &CScintillaFindReplaceDlg::ReplaceAll);
    }
    addButton(IDCANCEL, tr("Cancel"), &QDialog::hide);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, row + 1, 1);
}

void CScintillaFindReplaceDlg::SetOwner(CScintillaView* view) {
    m_pOwnerWidget = view;
}

CScintillaView* CScintillaFindReplaceDlg::GetOwner() const {
    return static_cast<CScintillaView*>(m_pOwnerWidget.data());
}

QString CScintillaFindReplaceDlg::GetFindString() const {
    return m_pFindWhat->text();
}
void CScintillaFindReplaceDlg::SetFindString(const QString& text) {
    m_pFindWhat->setText(text);
    m_pFindWhat->selectAll();
}
QString CScintillaFindReplaceDlg::GetReplaceString() const {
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
