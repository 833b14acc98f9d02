#include "platform/vfw/dialogs/codec_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

extern "C" {
#include <libavcodec/version.h>
}

#include "platform/vfw/compression_manager.h"

namespace {

QString CodecName(HIC hic) {
    ICINFO info{};
    ICGetInfo(hic, &info, sizeof info);
    return QString::fromWCharArray(info.szDescription);
}

int32_t Configure(HIC hic, void* parent) {
    CodecConfigureDialog dialog(hic, static_cast<QWidget*>(parent));
    if (dialog.exec() != QDialog::Accepted)
        return ICERR_CANCEL;
    dialog.Apply();
    return ICERR_OK;
}

void About(HIC hic, void* parent) {
    QMessageBox::about(static_cast<QWidget*>(parent), QStringLiteral("About %1").arg(CodecName(hic)),
                       CodecAboutText(hic));
}

const ICDialogProvider kProvider = {Configure, About};

} // namespace

void InstallCodecDialogs() {
    ICSetDialogProvider(&kProvider);
}

CodecConfigureDialog::CodecConfigureDialog(HIC hic, QWidget* parent) : QDialog(parent), hic_(hic) {
    setWindowTitle(QStringLiteral("%1 Settings").arg(CodecName(hic)));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const CodecDescriptor* codec = ICGetCodec(hic);
    if (codec != nullptr)
        for (size_t i = 0; i < codec->settings.size(); ++i) {
            const CodecSetting& setting = codec->settings[i];
            const int32_t value = ICGetSetting(hic, i);
            QWidget* control = nullptr;
            if (setting.IsChoice()) {
                auto* combo = new QComboBox(this);
                for (const char* choice : setting.choices)
                    combo->addItem(QString::fromLatin1(choice));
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
        if (auto* combo = qobject_cast<QComboBox*>(control))
            values.push_back(combo->currentIndex());
        else
            values.push_back(static_cast<QSpinBox*>(control)->value());
    }
    return values;
}

void CodecConfigureDialog::Apply() const {
    const std::vector<int32_t> values = Values();
    for (size_t i = 0; i < values.size(); ++i)
        ICSetSetting(hic_, i, values[i]);
}

QString CodecAboutText(HIC hic) {
    const CodecDescriptor* codec = ICGetCodec(hic);
    if (codec == nullptr)
        return {};
    ICINFO info{};
    ICGetInfo(hic, &info, sizeof info);
    return QStringLiteral("%1\n\nFour-character code: %2\nEncoder: libavcodec \"%3\" (libavcodec %4)")
        .arg(QString::fromWCharArray(info.szDescription), QString::fromWCharArray(info.szName),
             QString::fromLatin1(codec->encoder),
             QStringLiteral("%1.%2.%3")
                 .arg(LIBAVCODEC_VERSION_MAJOR)
                 .arg(LIBAVCODEC_VERSION_MINOR)
                 .arg(LIBAVCODEC_VERSION_MICRO));
}
