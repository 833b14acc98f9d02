/*
 * Runs a print job in a fixed order: OnPreparePrinting (normally the print dialog),
 * OnBeginPrinting, then OnPrepareDC and OnPrint for each page, and finally OnEndPrinting. A
 * process-wide handler, read and set under a mutex, can stand in for both the print dialog and the
 * preview window. Each preview pass runs the page loop again on a fresh copy of the prepared job.
 */
#include "platform/framework/print_info.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

#include <QMutex>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
QMutex g_handlerMutex;
PrintDialogHandler g_handler;

PrintDialogHandler handler() {
    QMutexLocker lock(&g_handlerMutex);
    // A copy is returned, so the handler runs without holding the lock.
    return g_handler;
}
} // namespace

void AfxSetPrintDialogHandler(PrintDialogHandler h) {
    QMutexLocker lock(&g_handlerMutex);
    g_handler = std::move(h);
}

bool CView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

bool CView::DoPreparePrinting(CPrintInfo* info) {
    // Direct and preview jobs go ahead without the dialog.
    if (info->m_bDirect || info->m_bPreview)
        return true;
    if (PrintDialogHandler h = handler())
        return h(*info->m_pPrinter, false);
    QPrintDialog dialog(info->m_pPrinter, this);
    // 0xFFFF marks an unknown last page, so the dialog gets a page range only when the count is
    // known.
    if (info->GetMaxPage() != 0xFFFF)
        dialog.setMinMax(int(info->GetMinPage()), int(info->GetMaxPage()));
    return dialog.exec() == QDialog::Accepted;
}

void CView::OnBeginPrinting(QPainter&, CPrintInfo*) {}
void CView::OnPrepareDC(QPainter&, CPrintInfo* info) {
    // A job of unknown length is one page unless the view says otherwise.
    info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
}
void CView::OnPrint(QPainter& painter, CPrintInfo*) {
    OnDraw(painter);
}
void CView::OnEndPrinting(QPainter&, CPrintInfo*) {}

bool CView::IsPrinting(const QPainter& painter) {
    return painter.device() && painter.device()->devType() == QInternal::Printer;
}

void CView::OnFilePrint() {
    Print(false, false);
}
void CView::OnFilePrintDirect() {
    Print(true, false);
}
void CView::OnFilePrintPreview() {
    Print(false, true);
}

void CView::Print(bool direct, bool preview) {
    CWinApp* app = AfxGetApp();
    // Used only when there is no application object; it lives for this call only.
    QPrinter fallback;
    QPrinter* printer = app ? app->GetPrinter() : &fallback;
    CPrintInfo info;
    info.m_pPrinter = printer;
    info.m_bDirect = direct;
    info.m_bPreview = preview;
    if (!OnPreparePrinting(&info))
        return;
    if (!preview) {
        PrintPages(*printer, info);
        return;
    }
    if (PrintDialogHandler h = handler()) {
        // Once the handler accepts, the pages go to the printer as the handler set it up, and no
        // preview window is shown.
        if (h(*printer, true))
            PrintPages(*printer, info);
        return;
    }
    QPrintPreviewDialog dialog(printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter* target) {
        // Each paint request starts from a copy of the prepared job, so page numbers and the
        // continue flag from an earlier pass do not carry over. Capturing info by reference is
        // sound because exec blocks until the dialog closes.
        CPrintInfo pass = info;
        pass.m_pPrinter = target;
        pass.m_bContinuePrinting = true;
        PrintPages(*target, pass);
    });
    dialog.exec();
}

void CView::PrintPages(QPrinter& printer, CPrintInfo& info) {
    QPainter painter;
    // If the painter cannot start on the printer, none of the printing hooks run.
    if (!painter.begin(&printer))
        return;
    OnBeginPrinting(painter, &info);
    UINT first = info.GetMinPage();
    UINT last = info.GetMaxPage();
    // A fromPage of 0 means no range was chosen; otherwise the printer's range is intersected with
    // the job's. Example: job 1..10 with a chosen 3..5 prints 3..5.
    if (printer.fromPage() > 0) {
        first = std::max(first, UINT(printer.fromPage()));
        last = std::min(last, UINT(printer.toPage()));
    }
    // With an unknown maximum of 0xFFFF, the loop ends only when OnPrepareDC clears
    // m_bContinuePrinting.
    for (UINT page = first; page <= last; ++page) {
        info.m_nCurPage = page;
        info.m_rectDraw = printer.pageLayout().paintRectPixels(printer.resolution());
        // Moved to the origin, so each page is drawn in page-relative printer pixels.
        info.m_rectDraw.moveTo(0, 0);
        // save and restore keep painter changes made by OnPrepareDC and OnPrint from carrying over
        // to the next page.
        painter.save();
        OnPrepareDC(painter, &info);
        if (!info.m_bContinuePrinting) {
            painter.restore();
            break;
        }
        // A new page starts only between printed pages and only after the continue check, so a
        // stop never leaves a blank page at the end.
        if (page != first)
            printer.newPage();
        OnPrint(painter, &info);
        painter.restore();
    }
    OnEndPrinting(painter, &info);
    painter.end();
}
