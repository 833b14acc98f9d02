#ifndef QV_PLATFORM_VFW_DIALOGS_CODEC_DIALOGS_H
#define QV_PLATFORM_VFW_DIALOGS_CODEC_DIALOGS_H

// The compressors' own configuration and about boxes, drawn with Qt Widgets apart from the codecs,
// whose tests need no GUI.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "platform/vfw/codec_table.h"

class QWidget;

// One control per setting of the compressor, filled from the values given. Accepting the box
// changes nothing by itself; Values gives what the controls show.
class CodecConfigureDialog : public QDialog {
public:
    CodecConfigureDialog(const CodecDescriptor& codec, const std::vector<int32_t>& values, QWidget* parent);

    // One value per setting.
    std::vector<int32_t> Values() const;

private:
    std::vector<QWidget*> controls_; // a QComboBox for choices, a QSpinBox for numbers
};

// Shows the configuration box; true, with the new values, when the user accepts it.
bool ConfigureCodec(const CodecDescriptor& codec, std::vector<int32_t>& values, QWidget* parent);
void ShowCodecAbout(const CodecDescriptor& codec, QWidget* parent);

// The text of the about box: the compressor's description, code and encoder.
QString CodecAboutText(const CodecDescriptor& codec);

#endif
