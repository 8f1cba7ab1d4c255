/*
 * Paints the toolbar pictures and the application icon in code, pixel by pixel, with QPainter. A
 * button picture is a drawing function handed to keyedPicture, which runs it on a magenta ground
 * and then lets withBottomLeftTransparent clear that ground. The icon skips the key: its sheets
 * are painted straight onto a transparent image, once per size.
 */
#include "app/Pictures.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <functional>

namespace pairsheet {

namespace {

constexpr int kPictureSize = 16;
const QColor kKey(255, 0, 255);
const QColor kOutline(0, 0, 0);

// Draws without anti-aliasing, so no pixel blends with the key colour and leaves a pink fringe.
QPixmap keyedPicture(const std::function<void(QPainter&)>& draw) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    // The drawing must leave the bottom-left pixel (0, 15) unpainted: the key is read back from
    // there, and a painted corner would make its own colour transparent and leave the magenta
    // standing.
    image.fill(kKey);
    {
        // The inner block ends the painter before the image is read and converted.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        draw(painter);
    }
    return QPixmap::fromImage(withBottomLeftTransparent(image));
}

void fillPolygon(QPainter& painter, const QPolygon& shape, const QColor& fill,
                 const QColor& outline) {
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawPolygon(shape);
}

// One sheet filling rect: white cells under a navy title bar, with black cell lines.
void drawSheet(QPainter& painter, const QRect& rect) {
    // For an 11 px sheet the bar is 2 px and the step 3 px, so horizontal lines fall at y = 5 and
    // 8; the minimums keep small sheets readable.
    const int bar = std::max(2, rect.height() / 5);
    const int step = std::max(3, rect.width() / 4);
    painter.fillRect(rect, Qt::white);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), bar), QColor(0, 0, 128));
    painter.setPen(Qt::black);
    for (int y = rect.top() + bar + step; y < rect.bottom(); y += step)
        painter.drawLine(rect.left(), y, rect.right(), y);
    for (int x = rect.left() + step; x < rect.right(); x += step)
        painter.drawLine(x, rect.top() + bar, x, rect.bottom());
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, hence the -1.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

QPixmap iconPixmap(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // At 16 px a sheet is 11 px, so the second starts at 5 and covers part of the first.
    const int sheet = size * 11 / 16;
    drawSheet(painter, QRect(0, 0, sheet, sheet));
    drawSheet(painter, QRect(size - sheet, size - sheet, sheet, sheet));
    return QPixmap::fromImage(image);
}

} // namespace

// Works on a converted copy, where a pixel is one QRgb. The key is taken before the loop, which
// clears that corner too. Only exact matches, alpha included, are cleared. The image needs at
// least one pixel.
QImage withBottomLeftTransparent(const QImage& image) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = keyed.pixel(0, keyed.height() - 1);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return keyed;
}

QPixmap openFolderPicture() {
    return keyedPicture([](QPainter& p) {
        const QColor darkYellow(192, 160, 0);
        const QColor yellow(255, 224, 64);
        const QColor brown(128, 96, 0);
        // The folder's back with its tab, then the opened front flap.
        fillPolygon(p, QPolygon({{1, 4}, {5, 4}, {6, 5}, {11, 5}, {11, 13}, {1, 13}}), darkYellow,
                    brown);
        fillPolygon(p, QPolygon({{4, 8}, {15, 8}, {12, 14}, {1, 14}}), yellow, brown);
        // The green arrow: a bend from the left over to the right, its head pointing down.
        const QColor green(0, 160, 0);
        // The thick pen serves the shaft only; fillPolygon sets a thin one for the head.
        p.setPen(QPen(green, 2));
        p.drawLine(6, 2, 12, 2);
        p.drawLine(12, 2, 12, 5);
        fillPolygon(p, QPolygon({{9, 5}, {15, 5}, {12, 8}}), green, QColor(0, 96, 0));
    });
}

QPixmap pennantPicture() {
    return keyedPicture([](QPainter& p) {
        p.fillRect(QRect(3, 1, 2, 14), QColor(128, 128, 128));
        // Repaints the pole's left column lighter, as a lit edge.
        p.fillRect(QRect(3, 1, 1, 14), QColor(192, 192, 192));
        fillPolygon(p, QPolygon({{5, 2}, {14, 5}, {5, 8}}), QColor(0, 192, 0), QColor(0, 96, 0));
    });
}

QPixmap floppyPicture() {
    return keyedPicture([](QPainter& p) {
        // The disk body with its cut corner, the grey shutter, then the white label.
        fillPolygon(p, QPolygon({{1, 1}, {13, 1}, {14, 2}, {14, 14}, {1, 14}}), QColor(0, 64, 192),
                    QColor(0, 0, 128));
        p.fillRect(QRect(4, 1, 7, 4), QColor(192, 192, 192));
        p.fillRect(QRect(8, 2, 2, 2), QColor(0, 0, 128));
        p.fillRect(QRect(3, 8, 10, 6), Qt::white);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(4, 10, 11, 10);
        p.drawLine(4, 12, 11, 12);
    });
}

QIcon applicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(iconPixmap(size));
    return icon;
}

} // namespace pairsheet
