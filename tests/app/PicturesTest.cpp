/*
 * Checks the drawn pictures by looking at their pixels instead of comparing them with stored
 * images. The colour predicates are handed to hasColor, which searches an image for one opaque
 * pixel that fits. The button pictures go through a test of size, transparency and fill and then
 * through one that looks for the colours of their subjects; the last two tests cover colour keying
 * and the application icon.
 */
#include "app/Pictures.h"

#include <QTest>

#include <functional>

using namespace pairsheet;

namespace {

// Stops at the first hit. Pixels with an alpha below 255 are passed over, so a colour left behind
// in the transparent background cannot satisfy a test. An empty image gives false.
bool hasColor(const QImage& image, const std::function<bool(const QColor&)>& wanted) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255 && wanted(image.pixelColor(x, y)))
                return true;
    return false;
}

bool greenish(const QColor& c) {
    return c.green() > 120 && c.red() < 60 && c.blue() < 60;
}
bool yellowish(const QColor& c) {
    return c.red() > 180 && c.green() > 140 && c.blue() < 100;
}
// Equal channels strictly between 64 and 224, so black and white do not count: (128, 128, 128)
// passes, (255, 255, 255) fails.
bool greyish(const QColor& c) {
    return c.red() == c.green() && c.green() == c.blue() && c.red() > 64 && c.red() < 224;
}
bool bluish(const QColor& c) {
    return c.blue() > 150 && c.red() < 60;
}
bool white(const QColor& c) {
    return c == QColor(Qt::white);
}
bool navy(const QColor& c) {
    return c == QColor(0, 0, 128);
}
bool black(const QColor& c) {
    return c == QColor(Qt::black);
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void buttonPictures_data() {
        QTest::addColumn<QPixmap>("picture");
        QTest::newRow("open folder") << openFolderPicture();
        QTest::newRow("pennant") << pennantPicture();
        QTest::newRow("floppy") << floppyPicture();
    }
    void buttonPictures() {
        QFETCH(QPixmap, picture);
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(16, 16));
        // Row 15 is the last of 16, so this is the bottom left corner.
        QCOMPARE(image.pixelColor(0, 15).alpha(), 0);
        QVERIFY(!hasColor(image, [](const QColor& c) { return c == QColor(255, 0, 255); }));
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += image.pixelColor(x, y).alpha() == 255;
        QVERIFY2(opaque > 40, "the picture is nearly empty");
    }

    void picturesShowTheirSubjects() {
        const QImage folder = openFolderPicture().toImage();
        QVERIFY(hasColor(folder, yellowish));
        QVERIFY(hasColor(folder, greenish));
        const QImage pennant = pennantPicture().toImage();
        QVERIFY(hasColor(pennant, greenish));
        QVERIFY(hasColor(pennant, greyish));
        const QImage floppy = floppyPicture().toImage();
        QVERIFY(hasColor(floppy, bluish));
        QVERIFY(hasColor(floppy, white));
    }

    void keyColourIsWhateverTheBottomLeftPixelHolds() {
        QImage image(4, 4, QImage::Format_ARGB32);
        // The fill also sets the bottom left pixel (0, 3), which makes (10, 20, 30) the key
        // colour. The pixel at (0, 0) shares it and must vanish, while magenta at (1, 1) has to
        // stay.
        image.fill(QColor(10, 20, 30));
        image.setPixelColor(1, 1, QColor(255, 0, 255));
        const QImage keyed = withBottomLeftTransparent(image);
        QCOMPARE(keyed.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(keyed.pixelColor(1, 1), QColor(255, 0, 255));
    }

    void applicationIconComesInFourSizes() {
        const QIcon icon = applicationIcon();
        // The extra parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}}));
        for (const QSize& size : icon.availableSizes()) {
            const QImage image = icon.pixmap(size).toImage();
            QVERIFY(hasColor(image, navy));
            QVERIFY(hasColor(image, black));
            QVERIFY(hasColor(image, white));
        }
    }
};

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
