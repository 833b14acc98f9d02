#ifndef QV_PLATFORM_SCINTILLA_FIND_REPLACE_DLG_H
#define QV_PLATFORM_SCINTILLA_FIND_REPLACE_DLG_H

#include "platform/framework/wnd.h"

#include <QDialog>
#include <QPointer>

class CScintillaView;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless Find or Replace dialog of the editor views. Its buttons act on
// the owner view, which is the view activated last. Its texts are direct
// children with the ids below, the direction buttons too (drawn inside their
// frame), so that the dialog can be translated control by control like every
// other dialog; the dialog's own id is the editor kit's dialog number.
class CScintillaFindReplaceDlg : public QDialog, public CWnd {
    Q_OBJECT
public:
    static constexpr UINT IDD_FIND = 101;
    static constexpr UINT IDD_REPLACE = 102;
    static constexpr UINT IDC_FIND_WHAT = 1152;
    static constexpr UINT IDC_REPLACE_WITH = 1153;
    static constexpr UINT IDC_FIND_WHAT_LABEL = 1088;
    static constexpr UINT IDC_REPLACE_WITH_LABEL = 1089;
    static constexpr UINT IDC_DIRECTION = 1072;
    static constexpr UINT IDC_WHOLE_WORD = 1443;
    static constexpr UINT IDC_MATCH_CASE = 1444;
    static constexpr UINT IDC_REGEXP = 1442;
    static constexpr UINT IDC_UP = 1056;
    static constexpr UINT IDC_DOWN = 1057;
    static constexpr UINT IDC_REPLACE = 1024;
    static constexpr UINT IDC_REPLACE_ALL = 1025;

    CScintillaFindReplaceDlg(bool findOnly, QWidget* parent);

    bool IsFindOnly() const { return m_bFindOnly; }
    void SetOwner(CScintillaView* view);
    CScintillaView* GetOwner() const;

    QString GetFindString() const;
    void SetFindString(const QString& text);
    QString GetReplaceString() const;
    void SetReplaceString(const QString& text);
    bool MatchCase() const;
    bool MatchWholeWord() const;
    bool RegularExpression() const;
    bool SearchDown() const;
    void SetOptions(bool matchCase, bool wholeWord, bool regularExpression, bool down);
    // SCFIND_* flags of the chosen options.
    int SearchFlags() const;

    // The buttons.
    void FindNext();
    void Replace();
    void ReplaceAll();

private:
    QPointer<QWidget> m_pOwnerWidget;
    bool m_bFindOnly;
    QLineEdit* m_pFindWhat = nullptr;
    QLineEdit* m_pReplaceWith = nullptr;
    QCheckBox* m_pWholeWord = nullptr;
    QCheckBox* m_pMatchCase = nullptr;
    QCheckBox* m_pRegExp = nullptr;
    QRadioButton* m_pUp = nullptr;
    QRadioButton* m_pDown = nullptr;
};

#endif
