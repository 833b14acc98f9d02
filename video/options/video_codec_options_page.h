#ifndef QV_VIDEO_OPTIONS_VIDEO_CODEC_OPTIONS_PAGE_H
#define QV_VIDEO_OPTIONS_VIDEO_CODEC_OPTIONS_PAGE_H

#include "platform/vfw/codec_table.h"
#include "video/codec_choice.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The "Video Compression" page of the Options dialog: the compressors that can
// take the program's frames (and "Uncompressed"), their quality, key-frame
// interval and data rate, and the codec's own configuration and about boxes.
// The page is filled only when it is first shown (Initialise), and only then
// does the dialog's OK store the choice in the codec choice it was given (the
// program's, which the next recording uses and the main frame saves at exit).
class CVideoCodecOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit CVideoCodecOptionsPage(CodecChoice& settings = g_videoCodec, QWidget* parent = nullptr);

    // Lists the compressors, selects the chosen one and sets the controls from the choice.
    void Initialise();
    bool IsInitialised() const { return m_bInitialised; }
    // False, after saying why, for a chosen compressor that could not be opened
    // or a number that is not valid; the page should then stay in front.
    bool Validate();
    // Stores the controls in the codec choice; Validate first.
    void Apply();

    void OnConfigure();
    void OnAbout();
    void OnKeyFrameCheck();
    void OnDataRateCheck();
    void OnSelChangeCompressor();

    // Between the page and the codec choice it was given.
    void LoadFromChoice();
    void StoreToChoice();

    QScrollBar* QualityBar() const { return m_qualityBar; }
    QLabel* QualityValue() const { return m_qualityValue; }
    QComboBox* CompressorList() const { return m_compressorList; }
    QCheckBox* KeyFrameCheck() const { return m_keyFrameCheck; }
    QCheckBox* DataRateCheck() const { return m_dataRateCheck; }
    QLineEdit* KeyFrameEdit() const { return m_keyFrameEdit; }
    QLineEdit* DataRateEdit() const { return m_dataRateEdit; }
    QPushButton* ConfigureButton() const { return m_configure; }
    QPushButton* AboutButton() const { return m_about; }
    FOURCC ChosenCode() const { return m_chosenCode; }
    // The chosen compressor when it is installed; null for "Uncompressed".
    const CodecDescriptor* ChosenCodec() const { return m_codec; }
    const std::vector<int32_t>& CodecSettings() const { return m_codecSettings; }
    int32_t Quality() const { return m_quality; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The bar at the position, the quality it stands for and the number shown beside it.
    void ShowQualityPosition(int position);

    QComboBox* m_compressorList;
    QScrollBar* m_qualityBar;
    QLabel* m_qualityValue;
    QCheckBox* m_keyFrameCheck;
    QLineEdit* m_keyFrameEdit;
    QCheckBox* m_dataRateCheck;
    QLineEdit* m_dataRateEdit;
    QPushButton* m_configure;
    QPushButton* m_about;
    bool m_bInitialised = false;
    uint32_t m_dataRate = 0;
    uint32_t m_keyFrameInterval = 0;
    bool m_bKeyFrames = false;
    bool m_bDataRate = false;
    FOURCC m_chosenCode = 0;
    const CodecDescriptor* m_codec = nullptr;
    std::vector<int32_t> m_codecSettings; // the chosen compressor's configuration, until OK
    int32_t m_quality = 0;
    CodecChoice* m_pSettings;
};

#endif
