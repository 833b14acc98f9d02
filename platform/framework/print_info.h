#ifndef QV_PLATFORM_FRAMEWORK_PRINT_INFO_H
#define QV_PLATFORM_FRAMEWORK_PRINT_INFO_H

#include "platform/framework/win_types.h"

#include <QRect>
#include <functional>

class QPrinter;

// One print job as the view's printing hooks see it.
struct CPrintInfo {
    QPrinter* m_pPrinter = nullptr;
    bool m_bDirect = false;          // print without asking
    bool m_bPreview = false;         // pages go to the preview
    bool m_bContinuePrinting = true; // OnPrepareDC clears it to end a job of unknown length
    UINT m_nCurPage = 1;
    QRect m_rectDraw; // the page's printable area, in printer pixels

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};

// Answers the print dialog (preview false) or stands in for the preview window
// (preview true) for tests: true goes on and prints to the printer as it is
// set up (for instance into a PDF file), false cancels. An empty handler
// restores the real dialogs.
using PrintDialogHandler = std::function<bool(QPrinter& printer, bool preview)>;
void AfxSetPrintDialogHandler(PrintDialogHandler handler);

#endif
