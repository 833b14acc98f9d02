/*
 * Stores a control's numeric id as a dynamic Qt property on the widget and finds children by it.
 * FindControl searches the direct children first and then the whole subtree. WindowText and
 * SetWindowText map one text to the property that fits each widget kind, and otherwise fall back
 * to the window title.
 */
#include "platform/framework/controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
const char* const kControlIdProperty = "qv_control_id";
}

void SetControlId(QWidget* control, UINT id) {
    control->setProperty(kControlIdProperty, id);
}

UINT ControlIdOf(const QWidget* control) {
    // A widget without the property gives an invalid QVariant, which converts to 0. A null widget
    // also gives 0, so asking for id 0 matches the first widget that has no id.
    return control ? control->property(kControlIdProperty).toUInt() : 0;
}

QWidget* FindControl(const QWidget* parent, UINT id) {
    if (!parent)
        return nullptr;
    // The direct pass lets a near child win over a deeper one with the same id. The second pass is
    // recursive and checks the direct children again.
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ControlIdOf(w) == id)
            return w;
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (ControlIdOf(w) == id)
            return w;
    return nullptr;
}

QString WindowText(const QWidget* window) {
    if (!window)
        return QString();
    // Each kind keeps its text in a different property; for a combo box, the selected entry's text
    // is returned.
    if (const auto* label = qobject_cast<const QLabel*>(window))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(window))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(window))
        return group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(window))
        return edit->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(window))
        return plain->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(window))
        return combo->currentText();
    return window->windowTitle();
}

void SetWindowText(QWidget* window, const QString& text) {
    if (!window)
        return;
    if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(window))
        group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        plain->setPlainText(text);
    else
        window->setWindowTitle(text);
}
