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
    auto addLabel = [&](UINT id, const QString& text, QLineEdit* buddy, int row) {
        auto* label = new QLabel(text, this);
        SetControlId(label, id);
        label->setBuddy(buddy);
        grid->addWidget(label, row, 0);
        grid->addWidget(buddy, row, 1);
    };
    m_pFindWhat = new QLineEdit(this);
    SetControlId(m_pFindWhat, IDC_FIND_WHAT);
    addLabel(IDC_FIND_WHAT_LABEL, tr("Fi&nd what:"), m_pFindWhat, 0);
    int row = 1;
    if (!findOnly) {
        m_pReplaceWith = new QLineEdit(this);
        SetControlId(m_pReplaceWith, IDC_REPLACE_WITH);
        addLabel(IDC_REPLACE_WITH_LABEL, tr("Re&place with:"), m_pReplaceWith, row);
        ++row;
    }

    auto* options = new QVBoxLayout;
    auto addCheck = [&](UINT id, const QString& text) {
        auto* check = new QCheckBox(text, this);
        SetControlId(check, id);
        options->addWidget(check);
        return check;
    };
    m_pWholeWord = addCheck(IDC_WHOLE_WORD, tr("Match &whole word only"));
    m_pMatchCase = addCheck(IDC_MATCH_CASE, tr("Match &case"));
    m_pRegExp = addCheck(IDC_REGEXP, tr("Regular &expression"));
    grid->addLayout(options, row, 0);

    // Replace always searches down, as the replaced text is left behind.
    m_pUp = new QRadioButton(tr("&Up"), this);
    m_pDown = new QRadioButton(tr("&Down"), this);
    SetControlId(m_pUp, IDC_UP);
    SetControlId(m_pDown, IDC_DOWN);
    m_pDown->setChecked(true);
    if (findOnly) {
        // The frame and its buttons are siblings sharing one cell; the buttons'
        // layout keeps them inside the frame, below its title.
        auto* direction = new QGroupBox(tr("Direction"), this);
        SetControlId(direction, IDC_DIRECTION);
        auto* directionLayout = new QHBoxLayout;
        const int titleHeight = direction->fontMetrics().height();
        directionLayout->setContentsMargins(titleHeight, titleHeight * 3 / 2, titleHeight, titleHeight / 2);
        directionLayout->addWidget(m_pUp);
        directionLayout->addWidget(m_pDown);
        grid->addWidget(direction, row, 1);
        grid->addLayout(directionLayout, row, 1);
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
