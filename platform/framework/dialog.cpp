/*
 * Implements the dialog on QDialog. DoModal creates the controls once, runs OnInitDialog to copy
 * members into the controls, and then lets the registered handler answer or runs exec. Button
 * clicks, Enter and Escape all end in OnOK or OnCancel, which record the code through EndDialog.
 */
#include "platform/framework/dialog.h"

#include "platform/framework/controls.h"

#include <QPushButton>

namespace {
// Empty until a handler is set, and while empty DoModal shows the dialog with exec.
ModalDialogHandler g_modalHandler;
}

void AfxSetModalDialogHandler(ModalDialogHandler handler) {
    g_modalHandler = std::move(handler);
}

CDialog::CDialog(UINT templateId, QWidget* parent) : QDialog(parent), CWnd(this), m_nIDTemplate(templateId) {
    SetDlgCtrlID(templateId);
}

void CDialog::CreateControls() {}

void CDialog::AddControlWidget(UINT id, QWidget* control) {
    AddControlTo(this, id, control);
}

QPushButton* CDialog::AddButton(UINT id, const QString& text, bool isDefault) {
    auto* button = AddControl(id, new QPushButton(text));
    button->setDefault(isDefault);
    // Clicks on buttons other than IDOK and IDCANCEL do nothing here.
    connect(button, &QPushButton::clicked, this, [this, id] {
        if (id == UINT(IDOK))
            OnOK();
        else if (id == UINT(IDCANCEL))
            OnCancel();
    });
    return button;
}

int CDialog::DoModal() {
    if (!m_bControlsCreated) {
        m_bControlsCreated = true;
        CreateControls();
    }
    // Each run starts from IDCANCEL, so a code left by an earlier run is not returned.
    m_nModalResult = IDCANCEL;
    OnInitDialog();
    if (g_modalHandler) {
        // Any answer other than IDOK runs OnCancel. An OnOK whose data exchange fails leaves
        // IDCANCEL as the result.
        const int button = g_modalHandler(*this);
        if (button == IDOK)
            OnOK();
        else
            OnCancel();
        return m_nModalResult;
    }
    exec();
    return m_nModalResult;
}

bool CDialog::OnInitDialog() {
    DoDataExchange(false);
    return true;
}

void CDialog::OnOK() {
    if (!DoDataExchange(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    // Qt receives only Accepted or Rejected, while the exact code stays in m_nModalResult.
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

bool CDialog::DoDataExchange(bool) {
    return true;
}

// Enter and Escape go through OnOK and OnCancel, so the data check applies to them too.
void CDialog::accept() {
    OnOK();
}
void CDialog::reject() {
    OnCancel();
}
