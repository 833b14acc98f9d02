/*
 * Turns the render into something the window or printer can show, and tracks the user's selection
 * rectangle. UpdateImageBuffer copies the bottom-up pixel buffer, or while an animation records
 * the copy of its last frame, into a top-down 32-bit display copy. DrawImage paints that copy, or
 * the raw pixels when no copy exists. The selection lives in the build context: OnSelectionStart
 * anchors it, OnSelectionDrag resizes it, and ShowSelection with DrawSelection repaint it with the
 * view. OnImageSize sets the requested size from a fixed command or a dialog.
 */
#include "app/fractal_bitmap_view.h"
#include "app/fractal_doc.h"
#include "app/fractal_app.h"
#include "app/main_frame.h"
#include "platform/modal/prompts.h"
#include "app/size_dialog.h"
#include "engine/build_context.h"
#include "engine/digraph.h"

#include <QPainter>
#include <QPen>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// The pixel buffer as an image over the same memory: rows bottom-up, blue, green, red (, alpha).
QImage PixelsImage(const BuildContext& context, int width, int height) {
    // No pixels are copied: the image uses the buffer's own memory, so it is valid only while that
    // buffer is, and its rows are still bottom-up.
    const QImage::Format format = context.bitsPerPixel == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
    return QImage(context.pixels, width, height, qsizetype(context.stride), format);
}

} // namespace

void CFractalDoc::UpdateImageBuffer() {
    imageShown = true;
    // While an animation records, the worker renders the next frame into the pixels: the window
    // shows the copy of the last frame instead.
    const std::shared_ptr<const FrameCopy> frame = GetFrameCopy();
    const unsigned char* pixels = frame ? frame->pixels.data() : context->pixels;
    const std::size_t stride = frame ? frame->stride : context->stride;
    const std::uint32_t bitsPerPixel = frame ? frame->bitsPerPixel : context->bitsPerPixel;
    const auto width = std::int32_t(frame ? frame->width : context->width);
    const auto height = std::int32_t(frame ? frame->height : context->height);
    // The copy is reallocated only when the size changes or no copy exists. A zero size or a
    // failed allocation leaves it null and returns before clearing, so the next call tries again.
    if (width != displayWidth || height != displayHeight || displayBitmap.isNull()) {
        displayWidth = width;
        displayHeight = height;
        displayBitmap = QImage();
        if (width > 0 && height > 0)
            displayBitmap = QImage(width, height, QImage::Format_RGB32);
        if (displayBitmap.isNull()) {
            std::cout << "warning: not enough memory for the second image buffer" << std::endl;
            return;
        }
    }
    ClearImageBuffer();
    // Without pixels the copy is dropped, so DrawImage falls back to the context's pixels, if
    // there are any.
    if (!pixels) {
        displayBitmap = QImage();
        return;
    }
    // Rows come bottom-up; 32-bit pixels already have the display copy's byte order.
    for (int y = 0; y < displayHeight; ++y) {
        // Display row y takes buffer row height - 1 - y: with a height of 4, row 0 comes from
        // buffer row 3.
        const unsigned char* source = pixels + std::size_t(displayHeight - 1 - y) * stride;
        auto* target = reinterpret_cast<std::uint32_t*>(displayBitmap.scanLine(y));
        if (bitsPerPixel == 32) {
            std::memcpy(target, source, std::size_t(displayWidth) * 4);
        } else {
            // Each 3-byte pixel becomes an opaque 0xAARRGGBB value: bytes 0x10, 0x20, 0x30 give
            // 0xFF302010.
            for (int x = 0; x < displayWidth; ++x, source += 3)
                target[x] =
                    0xFF000000u | std::uint32_t(source[2]) << 16 | std::uint32_t(source[1]) << 8 | source[0];
        }
    }
}

void CFractalDoc::ClearImageBuffer() {
    if (!displayBitmap.isNull())
        displayBitmap.fill(Qt::white);
}

// Returns whether anything was drawn.
bool CFractalDoc::DrawImage(QPainter& painter) {
    if (!displayBitmap.isNull()) {
        if (painter.device() && painter.device()->devType() == QInternal::Printer) {
            // r / 1024 printer pixels per image pixel on both axes: 1024 pixels fill the page's width.
            const auto r = std::uint32_t(painter.device()->width());
            // The multiplication is unsigned 32-bit and shifted by 10. A printer 2048 pixels wide
            // and an image 640 wide give 2048 * 640 >> 10 = 1280.
            const QRect target(0, 0, int((r * std::uint32_t(displayWidth)) >> 10),
                               int((r * std::uint32_t(displayHeight)) >> 10));
            // A tiny image on a narrow page can round to an empty rectangle, which counts as a
            // failed print.
            if (!painter.isActive() || target.isEmpty()) {
                AskUser(QStringLiteral("Could not print!"), QMessageBox::Ok, QMessageBox::Critical);
                return false;
            }
            painter.drawImage(target, displayBitmap);
            return true;
        }
        // On screen, one image pixel per device pixel at the origin.
        painter.drawImage(0, 0, displayBitmap);
        return true;
    }
    // Without a display copy the pixels are drawn themselves, but only while no build can free or
    // overwrite them and only at the size shown: a later build's buffer may be smaller.
    if (!context->pixels || IsBuilding() || std::int64_t(context->width) != displayWidth ||
        std::int64_t(context->height) != displayHeight)
        return false;
    // The vertical mirror turns the bottom-up rows upright and returns its own copy of the pixels.
    painter.drawImage(0, 0, PixelsImage(*context, displayWidth, displayHeight).mirrored(false, true));
    return true;
}

void CFractalDoc::DrawSelection(QPainter* painter) {
    const BuildContext::Rect& s = context->selection;
    // The selection's right and bottom are one past its last pixel, while QRect's two-point form
    // includes both corners: left 10 and right 20 give columns 10 to 19.
    const QRect rect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1));
    if (!painter) {
        // Painted with the image, so a repaint never leaves an old rectangle behind.
        if (bitmapView)
            bitmapView->update();
        return;
    }
    painter->save();
    painter->setBrush(Qt::NoBrush);
    // Dark and light dashes: visible on any picture.
    painter->setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter->drawRect(rect);
    painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter->drawRect(rect);
    painter->restore();
}

// Stores the view's scroll position and repaints only when visibility changes. The repaint is
// queued, so the paint sees the flag set below.
void CFractalDoc::ShowSelection(bool show) {
    if (bitmapView) {
        const QPoint position = bitmapView->GetScrollPosition();
        scrollPosition.x = position.x();
        scrollPosition.y = position.y();
        if (context->selectionVisible != show)
            DrawSelection(nullptr);
    }
    context->selectionVisible = show;
}

// A right click only hides the selection. A click outside the requested size is ignored. A visible
// selection with a half width passes that width on to SetSelection at the new anchor; otherwise it
// starts from 0.
void CFractalDoc::OnSelectionStart(QPoint point, int button) {
    if (!context->selectionAllowed)
        return;
    if (button & MK_RBUTTON) {
        ShowSelection(false);
        return;
    }
    if (point.x() >= context->requestedWidth || point.y() >= context->requestedHeight)
        return;
    const bool keepSize = context->selectionVisible && context->selectionHalfWidth > 0;
    const std::int32_t halfWidth = context->selectionHalfWidth;
    ShowSelection(false);
    context->selectionAnchor = {point.x(), point.y()};
    context->dragging = false;
    context->SetSelection(keepSize ? halfWidth : 0, 0);
    ShowSelection(true);
}

void CFractalDoc::OnSelectionDrag(QPoint point, int flags) {
    if (!context->selectionAllowed || !context->selectionVisible || !(flags & MK_LBUTTON)) {
        context->dragging = false;
        return;
    }
    // Anchor (100,100) and point (103,104) change nothing. Point (107,100) gives dx 7 and starts a
    // drag, after which every move resizes.
    const std::int32_t dx = std::abs(point.x() - context->selectionAnchor.x);
    const std::int32_t dy = std::abs(point.y() - context->selectionAnchor.y);
    const bool moved = dx > 5 || dy > 5;
    if (context->dragging || moved) {
        if (moved)
            context->dragging = true;
        ShowSelection(false);
        context->SetSelection(dx, dy);
    }
    ShowSelection(true);
}

void CFractalDoc::OnSelectionEnd() {
    context->dragging = false;
}

// Empty while building, without an engine, or outside the current image.
QString CFractalDoc::GetPointInfo(int x, int y) const {
    if (!GetEngine() || IsBuilding() || x < 0 || y < 0 || std::uint32_t(x) >= context->width ||
        std::uint32_t(y) >= context->height)
        return QString();
    return QString::fromLocal8Bit(GetEngine()->PointTextAt(x, y).Text());
}

void CFractalDoc::OnImageSize(CommandId id) {
    // FixedImageSize gives an invalid size for commands without a fixed size. A cancelled custom
    // dialog returns before either flag changes. Any other command sets only the flags, and only
    // SizeUseWindow clears fixedSize.
    if (const QSize size = FixedImageSize(id); size.isValid()) {
        context->SetRequestedSize(size.width(), size.height());
    } else if (id == CommandId::SizeCustom) {
        CSizeDialog dialog(std::uint32_t(context->requestedWidth), std::uint32_t(context->requestedHeight),
                           TheMainFrame());
        if (RunModal(dialog) != QDialog::Accepted)
            return;
        context->SetRequestedSize(std::int32_t(dialog.CustomWidth()), std::int32_t(dialog.CustomHeight()));
    }
    fixedSize = id != CommandId::SizeUseWindow;
    sizeCommand = id;
    emit stateChanged();
}
