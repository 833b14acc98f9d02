/*
 * Lets the user pick the recording compressor and its values without touching the codec choice
 * until Apply. The constructor builds the controls, and LoadFromChoice copies the choice into
 * members. Initialise fills the list and sets the controls from those members; it runs once.
 * OnSelChangeCompressor then follows each pick with that codec's defaults or its saved
 * configuration. The dialog calls Validate and then Apply, which reads the edits back and hands
 * everything to StoreToChoice.
 */
#include "video/options/video_codec_options_page.h"

#include "i18n/text_tags.h"
#include "platform/modal/prompts.h"
#include "platform/vfw/dialogs/codec_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr char kSection[] = "OPTIONS_CODEC";
// The bar has 100 positions, and quality is position times kQualityPerStep. With a kMaxQuality of
// 10000, position 75 stands for 7500.
constexpr int kQualitySteps = 100;
constexpr int kQualityPerStep = kMaxQuality / kQualitySteps;
// The data rate shown, in KB/sec, when the choice asked for none.
constexpr int32_t kFreshDataRate = 300;

bool isQuality(int32_t quality) {
    return quality >= 0 && quality <= kMaxQuality;
}

// Tags the widget's text for translation under this page's section and returns the widget, so
// widgets can be made and tagged inside the member initialiser list.
template <class T> T* tagged(T* widget, const char* key) {
    TagText(widget, kSection, key);
    return widget;
}

} // namespace

CVideoCodecOptionsPage::CVideoCodecOptionsPage(CodecChoice& settings, QWidget* parent)
    : QWidget(parent), m_compressorList(new QComboBox), m_qualityBar(new QScrollBar(Qt::Horizontal)),
      m_qualityValue(new QLabel(QStringLiteral("0"))),
      m_keyFrameCheck(tagged(new QCheckBox(QStringLiteral("&Key Frame Every")), "KEY_FRAME_CHECKBOX")),
      m_keyFrameEdit(new QLineEdit),
      m_dataRateCheck(tagged(new QCheckBox(QStringLiteral("&Data Rate")), "DATA_RATE_CHECKBOX")),
      m_dataRateEdit(new QLineEdit),
      m_configure(tagged(new QPushButton(QStringLiteral("Con&figure...")), "CODEC_CONFIGURE")),
      m_about(tagged(new QPushButton(QStringLiteral("&About...")), "CODEC_ABOUT")), m_pSettings(&settings) {
    setWindowTitle(QStringLiteral("Video Compression"));
    TagText(this, kSection, "CAPTION");
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    auto* compressorLabel = tagged(new QLabel(QStringLiteral("&Compressor:")), "COMPRESSOR");
    compressorLabel->setBuddy(m_compressorList);
    grid->addWidget(compressorLabel, 0, 0);
    grid->addWidget(m_compressorList, 0, 1, 1, 3);
    auto* qualityLabel = tagged(new QLabel(QStringLiteral("Compression &Quality:")), "COMPRESSOR_QUALITY");
    qualityLabel->setBuddy(m_qualityBar);
    grid->addWidget(qualityLabel, 1, 0);
    grid->addWidget(m_qualityBar, 1, 1, 1, 2);
    grid->addWidget(m_qualityValue, 1, 3);
    // Allows up to ten digits, so a box can hold numbers beyond UINT32_MAX, or nothing at all;
    // Validate turns those down.
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), this);
    m_keyFrameEdit->setValidator(numbers);
    m_dataRateEdit->setValidator(numbers);
    grid->addWidget(m_keyFrameCheck, 2, 0);
    grid->addWidget(m_keyFrameEdit, 2, 1);
    grid->addWidget(tagged(new QLabel(QStringLiteral("frames")), "FRAMES"), 2, 2);
    grid->addWidget(m_dataRateCheck, 3, 0);
    grid->addWidget(m_dataRateEdit, 3, 1);
    grid->addWidget(tagged(new QLabel(QStringLiteral("KB/sec")), "KBPS"), 3, 2);
    grid->addWidget(m_configure, 4, 0);
    m_about->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Enter confirms the Options dialog, even from this page.
    m_configure->setAutoDefault(false);
    m_about->setAutoDefault(false);
    grid->addWidget(m_about, 4, 1);
    grid->setRowStretch(5, 1);
    RetranslateTexts(this);

    m_qualityBar->setSingleStep(1);
    m_qualityBar->setPageStep(10);
    // The bar has moved (within its range) when it reports the user's action.
    connect(m_qualityBar, &QScrollBar::actionTriggered, this,
            [this] { ShowQualityPosition(m_qualityBar->sliderPosition()); });
    connect(m_configure, &QPushButton::clicked, this, &CVideoCodecOptionsPage::OnConfigure);
    connect(m_about, &QPushButton::clicked, this, &CVideoCodecOptionsPage::OnAbout);
    connect(m_keyFrameCheck, &QCheckBox::clicked, this, &CVideoCodecOptionsPage::OnKeyFrameCheck);
    connect(m_dataRateCheck, &QCheckBox::clicked, this, &CVideoCodecOptionsPage::OnDataRateCheck);
    // Only the members are set here; the controls wait for Initialise.
    LoadFromChoice();
}

void CVideoCodecOptionsPage::LoadFromChoice() {
    m_chosenCode = m_pSettings->code;
    // A quality of zero or out of range becomes kDefaultQuality, so a stored 0 reads back as the
    // codec's default.
    m_quality = m_pSettings->quality > 0 && m_pSettings->quality <= kMaxQuality ? m_pSettings->quality
                                                                                : kDefaultQuality;
    m_bKeyFrames = m_pSettings->keyRate > 0;
    // With no key-frame interval the box starts unchecked and shows 0; with no data rate it shows
    // kFreshDataRate.
    m_keyFrameInterval = m_pSettings->keyRate > 0 ? uint32_t(m_pSettings->keyRate) : 0;
    m_bDataRate = m_pSettings->dataRate > 0;
    m_dataRate = m_pSettings->dataRate > 0 ? uint32_t(m_pSettings->dataRate) : uint32_t(kFreshDataRate);
}

void CVideoCodecOptionsPage::StoreToChoice() {
    // The "Uncompressed" item carries code 0, which the choice stores as "DIB ".
    m_pSettings->code = m_chosenCode != 0 ? m_chosenCode : kUncompressedCode;
    // The codec's default stays the default: 0 would ask for the lowest quality.
    m_pSettings->quality = m_quality > 0 || m_quality == kDefaultQuality ? m_quality : 0;
    // Values above INT32_MAX are capped: 3000000000 is stored as 2147483647.
    m_pSettings->keyRate = m_bKeyFrames ? int32_t(std::min<uint32_t>(m_keyFrameInterval, INT32_MAX)) : 0;
    m_pSettings->dataRate = m_bDataRate ? int32_t(std::min<uint32_t>(m_dataRate, INT32_MAX)) : 0;
    // The codec's configuration reaches the choice only here, so using Configure without Apply
    // leaves the choice as it was.
    m_pSettings->settings = m_codecSettings;
}

void CVideoCodecOptionsPage::Initialise() {
    // Later showings keep what the user has already set.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_dataRateEdit->setText(QString::number(m_dataRate));
    m_keyFrameEdit->setText(QString::number(m_keyFrameInterval));
    m_keyFrameCheck->setChecked(m_bKeyFrames);
    m_dataRateCheck->setChecked(m_bDataRate);

    int selected = -1;
    for (const CodecDescriptor* codec : InstalledCodecs()) {
        if (!CanRecordWith(*codec))
            continue;
        m_compressorList->addItem(QString::fromWCharArray(codec->description), uint(codec->fourcc));
        // Items carry the FOURCC as their data, and only compressors that take the frames are
        // listed.
        if (codec->fourcc == m_pSettings->code)
            selected = m_compressorList->count() - 1;
    }
    m_compressorList->addItem(QStringLiteral("Uncompressed"), 0u);
    // A choice not in the list, "DIB " among them, selects "Uncompressed", the last item.
    m_compressorList->setCurrentIndex(selected >= 0 ? selected : m_compressorList->count() - 1);

    m_qualityBar->setRange(0, kQualitySteps);
    // A quality outside 0 to kMaxQuality puts the bar at 0.
    const int position = isQuality(m_quality) ? m_quality / kQualityPerStep : 0;
    m_qualityBar->setValue(position);
    m_qualityBar->setEnabled(true);
    m_qualityValue->setText(QString::number(position));

    // Called directly, because the list's signal is connected only afterwards.
    OnSelChangeCompressor();
    OnKeyFrameCheck();
    OnDataRateCheck();
    // Connected once the list is filled: only the user's choices open codecs from here on.
    connect(m_compressorList, &QComboBox::currentIndexChanged, this,
            &CVideoCodecOptionsPage::OnSelChangeCompressor);
}

void CVideoCodecOptionsPage::ShowQualityPosition(int position) {
    position = std::clamp(position, m_qualityBar->minimum(), m_qualityBar->maximum());
    m_qualityBar->setValue(position);
    m_quality = position * kQualityPerStep;
    m_qualityValue->setText(QString::number(position));
}

void CVideoCodecOptionsPage::OnSelChangeCompressor() {
    m_chosenCode = m_compressorList->currentData().toUInt();
    // A compressor chosen from the list may have gone since the list was filled.
    m_codec = m_chosenCode != 0 ? FindInstalledCodec(m_chosenCode) : nullptr;
    m_codecSettings.clear();
    if (m_codec) {
        // The codec's own key-frame interval and quality are shown only when the choice asked for
        // none. Otherwise the boxes keep their current values across picks.
        if (m_pSettings->keyRate <= 0) {
            m_keyFrameInterval = uint32_t(m_codec->defaultKeyRate);
            m_keyFrameEdit->setText(QString::number(m_keyFrameInterval));
        }
        if (m_pSettings->quality <= 0) {
            m_quality = isQuality(m_codec->defaultQuality) ? m_codec->defaultQuality : 0;
            const int position = m_quality / kQualityPerStep;
            m_qualityBar->setValue(position);
            m_qualityValue->setText(QString::number(position));
        }
        // The codec as it was configured before shows that configuration again.
        const bool configured =
            m_chosenCode == m_pSettings->code && m_pSettings->settings.size() == m_codec->settings.size();
        m_codecSettings = configured ? m_pSettings->settings : m_codec->DefaultValues();
    }
    m_configure->setEnabled(m_codec && !m_codec->settings.empty());
    m_about->setEnabled(m_codec != nullptr);
    // For "Uncompressed", the check boxes, the bar and both edits are disabled; otherwise each
    // edit follows its check box.
    for (QWidget* control : {static_cast<QWidget*>(m_keyFrameCheck), static_cast<QWidget*>(m_dataRateCheck),
                             static_cast<QWidget*>(m_qualityBar)})
        control->setEnabled(m_chosenCode != 0);
    if (m_chosenCode != 0) {
        OnKeyFrameCheck();
        OnDataRateCheck();
    } else {
        m_keyFrameEdit->setEnabled(false);
        m_dataRateEdit->setEnabled(false);
    }
}

void CVideoCodecOptionsPage::OnKeyFrameCheck() {
    m_keyFrameEdit->setEnabled(m_keyFrameCheck->checkState() == Qt::Checked);
}

void CVideoCodecOptionsPage::OnDataRateCheck() {
    m_dataRateEdit->setEnabled(m_dataRateCheck->checkState() == Qt::Checked);
}

void CVideoCodecOptionsPage::OnConfigure() {
    // The page's copy of the configuration goes to the codec's dialog; the choice receives it only
    // in StoreToChoice.
    if (m_codec)
        ConfigureCodec(*m_codec, m_codecSettings, this);
}

void CVideoCodecOptionsPage::OnAbout() {
    if (m_codec)
        ShowCodecAbout(*m_codec, this);
}

bool CVideoCodecOptionsPage::Validate() {
    // A nonzero code without a descriptor means the compressor was listed but FindInstalledCodec
    // no longer finds it.
    if (m_chosenCode != 0 && !m_codec) {
        // Closing would silently drop the choice: the user picks again instead.
        AskUser(QStringLiteral("The compressor \"%1\" could not be opened, so it cannot record video. "
                               "Choose another compressor or \"Uncompressed\".")
                    .arg(m_compressorList->currentText()),
                QMessageBox::Ok, QMessageBox::Warning, QString(), window());
        m_compressorList->setFocus();
        return false;
    }
    // Both edits are checked even when their check box is off, so an emptied or too-large box
    // blocks OK: 4294967296 fails and 4294967295 passes.
    for (QLineEdit* edit : {m_dataRateEdit, m_keyFrameEdit}) {
        bool ok = false;
        const qulonglong value = edit->text().trimmed().toULongLong(&ok);
        if (!ok || value > UINT32_MAX) {
            AskUser(QStringLiteral("Please enter a whole number from 0 to 4294967295."), QMessageBox::Ok,
                    QMessageBox::Warning, QString(), window());
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void CVideoCodecOptionsPage::Apply() {
    // Validate has already shown that both texts are whole numbers up to UINT32_MAX, so these
    // conversions neither fail nor get cut.
    m_dataRate = uint32_t(m_dataRateEdit->text().trimmed().toULongLong());
    m_keyFrameInterval = uint32_t(m_keyFrameEdit->text().trimmed().toULongLong());
    m_bKeyFrames = m_keyFrameCheck->checkState() == Qt::Checked;
    m_bDataRate = m_dataRateCheck->checkState() == Qt::Checked;
    StoreToChoice();
}

void CVideoCodecOptionsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateTexts(this);
    QWidget::changeEvent(event);
}
