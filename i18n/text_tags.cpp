/*
 * Stores a widget's section, key and then-shown English text as dynamic properties, and later
 * rewrites that text from them. The widget's type picks which text is read and written: a label's
 * or button's text, a group box's title, or else the window title. When the widget is a QTabWidget
 * page, the window title is mirrored onto its tab. Widgets without the key property are skipped.
 */
#include "i18n/text_tags.h"

#include "i18n/translator.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

constexpr char kSection[] = "qvTextSection";
constexpr char kKey[] = "qvTextKey";
constexpr char kEnglish[] = "qvEnglishText";

QString shownText(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return widget->windowTitle();
}

// The tab widget that shows the page as one of its tabs, if any.
QTabWidget* tabsOf(const QWidget* page) {
    // QTabWidget holds its pages in an internal QStackedWidget, so a page's grandparent is the tab
    // widget.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

void show(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else {
        widget->setWindowTitle(text);
        if (QTabWidget* tabs = tabsOf(widget); tabs && tabs->indexOf(widget) >= 0)
            tabs->setTabText(tabs->indexOf(widget), text);
    }
}

QString translated(const QByteArray& section, const QByteArray& key, const QString& english) {
    // The stored English text is shown without asking the translator, so switching back to English
    // restores the tagged text.
    if (IsEnglishUI())
        return english;
    const char16_t* text =
        TheTranslator()->Translate(section.constData(), key.constData(), nullptr, Utf16Of(english));
    // Translate returns the null default when no entry matches, and the English text is kept.
    return text ? QStringOf(text) : english;
}

void retranslate(QWidget* widget) {
    const QVariant key = widget->property(kKey);
    if (key.isValid())
        show(widget, translated(widget->property(kSection).toByteArray(), key.toByteArray(),
                                widget->property(kEnglish).toString()));
}

} // namespace

void TagText(QWidget* widget, const char* section, const char* key) {
    widget->setProperty(kSection, QByteArray(section));
    widget->setProperty(kKey, QByteArray(key));
    // The text is read now, so tagging must come before any retranslation.
    widget->setProperty(kEnglish, shownText(widget));
}

void RetranslateTexts(QWidget* root) {
    retranslate(root);
    for (QWidget* widget : root->findChildren<QWidget*>())
        retranslate(widget);
}
