#ifndef QV_APP_LANGUAGE_PAGE_H
#define QV_APP_LANGUAGE_PAGE_H

#include <QWidget>

class QComboBox;
class QLabel;

// The Options page on which the user chooses the language; the choice shows
// in every window at once (Qt's language-change event) and is taken back by Cancel.
class CLanguagePage : public QWidget {
    Q_OBJECT
public:
    explicit CLanguagePage(QWidget* parent = nullptr);

    // Cancel: the language the page started with comes back.
    void Rejected();

    QComboBox* ComboBox() const { return m_comboBox; }
    QLabel* Label() const { return m_label; }

signals:
    // The translator speaks the language chosen.
    void LanguageChosen();

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnSelChangeLanguage();

    QLabel* m_label;
    QComboBox* m_comboBox;
    int m_nStartLanguage;
};

#endif
