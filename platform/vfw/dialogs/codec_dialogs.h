#ifndef QV_PLATFORM_VFW_DIALOGS_CODEC_DIALOGS_H
#define QV_PLATFORM_VFW_DIALOGS_CODEC_DIALOGS_H

// The compressors' own configuration and about boxes, drawn with Qt Widgets. The compression
// manager itself needs no GUI: the desktop program hands it these boxes once at start-up.

#include <QDialog>
#include <vector>

#include "platform/vfw/vfw_types.h"

class QWidget;

// Makes ICConfigure and ICAbout show the boxes below; parent windows are QWidget pointers.
void InstallCodecDialogs();

// One control per setting of the compressor, filled from its current values. Accepting the box
// does not change the compressor; Apply does.
class CodecConfigureDialog : public QDialog {
public:
    CodecConfigureDialog(HIC hic, QWidget* parent);

    // The values the controls show, one per setting.
    std::vector<int32_t> Values() const;
    // Gives the values to the compressor.
    void Apply() const;

private:
    HIC hic_;
    std::vector<QWidget*> controls_; // a QComboBox for choices, a QSpinBox for numbers
};

// The text of the about box: the compressor's description, code and encoder.
QString CodecAboutText(HIC hic);

#endif
