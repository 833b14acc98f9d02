#ifndef QV_PLATFORM_SCINTILLA_FIND_REPLACE_DLG_H
#define QV_PLATFORM_SCINTILLA_FIND_REPLACE_DLG_H

#include <QDialog>
#include <QPointer>

class CScintillaView;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless Find or Replace dialog of the editor views. Its buttons act on
// the owner view, which is the view activated last. Its texts come from the
// language files (sections "SCINTILLA_FINDDLGORD" and "SCINTILLA_REPLACEDLGORD")
// and follow every change of the interface language; each text widget carries
// an object name ("findWhatLabel", "replaceWithLabel", "wholeWord", "matchCase",
// "regularExpression", "direction", "up", "down", "findNext", "replace",
// "replaceAll", "cancel").
class CScintillaFindReplaceDlg : public QDialog {
    Q_OBJECT
public:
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

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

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
