#ifndef QV_PLATFORM_FRAMEWORK_DIALOG_H
#define QV_PLATFORM_FRAMEWORK_DIALOG_H

#include "platform/framework/wnd.h"

#include <QDialog>
#include <functional>

class QPushButton;

// A modal dialog whose controls carry numeric ids. A derived dialog makes its
// controls in CreateControls (once, before the first OnInitDialog), gives each
// its id with AddControl, and reads or writes them in DoDataExchange. Buttons
// IDOK (1) and IDCANCEL (2) run OnOK and OnCancel; so do Enter and Escape.
class CDialog : public QDialog, public CWnd {
    Q_OBJECT
public:
    explicit CDialog(UINT templateId, QWidget* parent = nullptr);

    UINT GetTemplateId() const { return m_nIDTemplate; }

    // Shows the dialog modally and returns the code given to EndDialog.
    virtual int DoModal();
    virtual bool OnInitDialog();
    // Takes the controls' data (a false DoDataExchange keeps the dialog open), then ends with IDOK.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    // save: controls into members, else members into controls; false refuses the data.
    virtual bool DoDataExchange(bool save);
    bool UpdateData(bool save = true) { return DoDataExchange(save); }

    // Gives a control its id and a place in the dialog (in creation order).
    template <class T> T* AddControl(UINT id, T* control) {
        AddControlWidget(id, control);
        return control;
    }
    QPushButton* AddButton(UINT id, const QString& text, bool isDefault = false);

protected:
    virtual void CreateControls();
    void accept() override;
    void reject() override;

private:
    void AddControlWidget(UINT id, QWidget* control);

    UINT m_nIDTemplate;
    int m_nModalResult = IDCANCEL;
    bool m_bControlsCreated = false;
};

// Answers modal dialogs in place of the user (for tests): called after
// OnInitDialog with the dialog, it may set controls and returns the id of the
// button to press (IDOK or IDCANCEL), which then runs as a click would.
using ModalDialogHandler = std::function<int(CDialog& dialog)>;
void AfxSetModalDialogHandler(ModalDialogHandler handler);

#endif
