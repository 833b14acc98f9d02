#ifndef QV_APP_SIZE_DIALOG_H
#define QV_APP_SIZE_DIALOG_H

#include "platform/framework/dialog.h"

#include <cstdint>

constexpr UINT IDD_SIZE_DIALOG = 136;
constexpr UINT IDC_EDIT1 = 1011;
constexpr UINT IDC_EDIT2 = 1012;

// Custom Size: the width and the height of the image, each from 1 to 32768.
class CSizeDialog : public CDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kMinSize = 1;
    static constexpr std::uint32_t kMaxSize = 32768;

    explicit CSizeDialog(QWidget* parent = nullptr);

    bool DoDataExchange(bool save) override;
    bool OnInitDialog() override;

    std::uint32_t customWidth = 0;
    std::uint32_t customHeight = 0;

protected:
    void CreateControls() override;

private:
    // The field's number into value; false, after saying why, when it is no number in range.
    bool TakeNumber(UINT id, std::uint32_t& value);
};

#endif
