/*
 * Builds a compressor's configuration box from its settings table, reads the chosen values back,
 * and shows its about box. The constructor makes one control per setting, in table order. Values
 * walks those controls in the same order, so entry i of its result belongs to setting i.
 * ConfigureCodec runs the box modally and overwrites the caller's values only when the user
 * accepts.
 */
#include "platform/vfw/dialogs/codec_dialogs.h"

#include "platform/modal/modal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

extern "C" {
#include <libavcodec/version.h>
}

CodecConfigureDialog::CodecConfigureDialog(const CodecDescriptor& codec, const std::vector<int32_t>& values,
                                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("%1 Settings").arg(QString::fromWCharArray(codec.description)));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    for (size_t i = 0; i < codec.settings.size(); ++i) {
        const CodecSetting& setting = codec.settings[i];
        // A missing or refused value falls back to the setting's default, so every control opens
        // on something it can show; for example, two settings but one value gives the second
        // setting its default.
        const int32_t value =
            i < values.size() && setting.Accepts(values[i]) ? values[i] : setting.defaultValue;
        QWidget* control = nullptr;
        if (setting.IsChoice()) {
            auto* combo = new QComboBox(this);
            for (const char* choice : setting.choices)
                combo->addItem(QString::fromLatin1(choice));
            // A choice is kept as its position in the choice list, so the value is the combo
            // index.
            combo->setCurrentIndex(value);
            control = combo;
        } else {
            auto* spin = new QSpinBox(this);
            spin->setRange(setting.minimum, setting.maximum);
            spin->setValue(value);
            control = spin;
        }
        control->setObjectName(QString::fromLatin1(setting.key));
        form->addRow(QString::fromLatin1(setting.label) + QLatin1Char(':'), control);
        controls_.push_back(control);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::vector<int32_t> CodecConfigureDialog::Values() const {
    std::vector<int32_t> values;
    for (QWidget* control : controls_) {
        // Any control that is not a combo is taken for a spin box, since those are the only two
        // kinds the constructor makes.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            values.push_back(combo->currentIndex());
        else
            values.push_back(static_cast<QSpinBox*>(control)->value());
    }
    return values;
}

bool ConfigureCodec(const CodecDescriptor& codec, std::vector<int32_t>& values, QWidget* parent) {
    CodecConfigureDialog dialog(codec, values, parent);
    // On cancel, or any other result, the caller's values stay as they were.
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

void ShowCodecAbout(const CodecDescriptor& codec, QWidget* parent) {
    QMessageBox::about(parent, QStringLiteral("About %1").arg(QString::fromWCharArray(codec.description)),
                       CodecAboutText(codec));
}

QString CodecAboutText(const CodecDescriptor& codec) {
    // The version comes from the version macros of the libavcodec headers compiled in.
    return QStringLiteral("%1\n\nFour-character code: %2\nEncoder: libavcodec \"%3\" (libavcodec %4)")
        .arg(QString::fromWCharArray(codec.description), QString::fromWCharArray(codec.name),
             QString::fromLatin1(codec.encoder),
             QStringLiteral("%1.%2.%3")
                 .arg(LIBAVCODEC_VERSION_MAJOR)
                 .arg(LIBAVCODEC_VERSION_MINOR)
                 .arg(LIBAVCODEC_VERSION_MICRO));
}
