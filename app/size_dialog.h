#ifndef QV_APP_SIZE_DIALOG_H
#define QV_APP_SIZE_DIALOG_H

#include "platform/modal/modal.h" // callers run the dialog with RunModal

#include <QDialog>
#include <cstdint>

class QLineEdit;

// Custom Size: the width and the height of the image, each from 1 to 32768.
// OK takes them only when both are numbers in that range, saying why otherwise.
class CSizeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kMinSize = 1;
    static constexpr std::uint32_t kMaxSize = 32768;

    CSizeDialog(std::uint32_t width, std::uint32_t height, QWidget* parent = nullptr);

    // The size taken by OK; the size given until then.
    std::uint32_t CustomWidth() const { return m_width; }
    std::uint32_t CustomHeight() const { return m_height; }

    QLineEdit* WidthField() const { return m_pWidth; }
    QLineEdit* HeightField() const { return m_pHeight; }

    void accept() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The field's number into value; false, after saying why, when it is no number in range.
    static bool TakeNumber(QLineEdit* field, std::uint32_t& value);

    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
    std::uint32_t m_width;
    std::uint32_t m_height;
};

#endif
